// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Nimbrel's title in the top bar, as the running Nimbrel gives it on the session bus
// (com.quorvane.Nimbrel.Panel1; Documentation/Development/PanelInterface.md). Shared by the two
// entry files, which give it the shell's modules under these names: Clutter, Gio, GLib, GObject,
// St, Main, PanelMenu, PopupMenu.

const NIMBREL_NAME = 'com.quorvane.Nimbrel';
const PANEL_PATH = '/com/quorvane/Nimbrel/Panel';
const PANEL_INTERFACE = 'com.quorvane.Nimbrel.Panel1';
// The direction colours of Nimbrel's own title; the speeds take the bar's text colour.
const ROLE_COLOURS = {download: '#30B86B', upload: '#3988E8'};

// Pango markup of the title's runs, each (text, role).
function titleMarkup(runs) {
    const parts = runs.map(([text, role]) => {
        const escaped = GLib.markup_escape_text(text, -1);
        const colour = ROLE_COLOURS[role];
        return colour ? `<span foreground="${colour}">${escaped}</span>` : escaped;
    });
    // Figures of one width, so that the speeds keep their width as their digits change. The label
    // lays its own text colour over whatever starts at the text's first character, so the first
    // run's colour starts after a zero-width space.
    return `<span font_features="tnum">\u200b${parts.join('')}</span>`;
}

const NimbrelIndicator = GObject.registerClass(
class NimbrelIndicator extends PanelMenu.Button {
    _init() {
        super._init(0.0, 'Nimbrel');
        // The title over its guide, the widest text of its present form, drawn invisible: the
        // two share one cell, so the button keeps the guide's width and the title its place.
        const cell = new St.Widget({layout_manager: new Clutter.BinLayout(), y_expand: true});
        this._guide = new St.Label({style_class: 'nimbrel-title', opacity: 0,
            y_align: Clutter.ActorAlign.CENTER});
        // Expanding, so that the cell aligns it to the start rather than centring it.
        this._title = new St.Label({style_class: 'nimbrel-title', x_expand: true,
            x_align: Clutter.ActorAlign.START, y_align: Clutter.ActorAlign.CENTER});
        cell.add_child(this._guide);
        cell.add_child(this._title);
        this.add_child(cell);

        this.menu.addAction('Settings...', () => this._call('OpenSettings'));
        this.menu.addAction('Network Activity...', () => this._call('OpenActivity'));
        this.menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
        this.menu.addAction('Quit Nimbrel', () => this._call('Quit'));

        // Nothing shows until Nimbrel answers; it is started if it is installed and not running.
        this.visible = false;
        this._bus = Gio.DBus.session;
        this._subscription = this._bus.signal_subscribe(NIMBREL_NAME, PANEL_INTERFACE,
            'TitleChanged', PANEL_PATH, null, Gio.DBusSignalFlags.NONE,
            (connection, sender, path, iface, signal, parameters) =>
                this._show(...parameters.deepUnpack()));
        this._watch = Gio.bus_watch_name(Gio.BusType.SESSION, NIMBREL_NAME,
            Gio.BusNameWatcherFlags.AUTO_START, () => this._ask(), () => {
                this.visible = false;
                this._hosting = false;
            });
        this._hosting = false;
    }

    _ask() {
        this._bus.call(NIMBREL_NAME, PANEL_PATH, PANEL_INTERFACE, 'GetTitle', null,
            new GLib.VariantType('(sa(ss)s)'), Gio.DBusCallFlags.NO_AUTO_START, -1, null,
            (connection, result) => {
                try {
                    this._show(...connection.call_finish(result).deepUnpack());
                } catch (error) {
                    // A Nimbrel without the panel's interface, or one that has just quit: the
                    // next title that comes shows.
                }
            });
    }

    _show(title, runs, guide) {
        if (!this._title)
            return;
        this._title.clutter_text.set_markup(titleMarkup(runs));
        this._title.accessible_name = title;
        // The guide changes with the title's form, not each second: set anew, it would have the
        // whole bar laid out again.
        if (guide !== this._guideText) {
            this._guideText = guide;
            this._guide.clutter_text.set_markup(titleMarkup([[guide, 'text']]));
        }
        this.visible = true;
        // Shown here, Nimbrel's status item leaves the bar, so that the speed shows once.
        if (!this._hosting) {
            this._hosting = true;
            this._call('RegisterTitleHost');
        }
    }

    _call(method) {
        this._bus.call(NIMBREL_NAME, PANEL_PATH, PANEL_INTERFACE, method, null, null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
    }

    destroy() {
        // Its status item comes back to the bar.
        if (this._hosting)
            this._call('UnregisterTitleHost');
        this._bus.signal_unsubscribe(this._subscription);
        Gio.bus_unwatch_name(this._watch);
        this._title = null;
        super.destroy();
    }
});
