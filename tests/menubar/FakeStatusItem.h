// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/StatusItemPresenting.h"

#include <memory>
#include <string>

namespace nimbrel::testing {

// Records what it is asked to show, and how often; the log outlives the item.
struct FakeStatusItem : StatusItemPresenting {
    // Stands in for a panel item in tests: each call made on the item stores its latest value
    // here, and for most calls also raises a counter. The test and every item it hands out share
    // one log, so counts run on across a stop and a new start, and can be read after the item is
    // gone.
    struct Log {
        int created = 0;
        int destroyed = 0;
        int titles = 0;
        std::string plainText;
        std::string guide;
        std::string toolTip;
        int toolTips = 0;
        MenuModel menu;
        int presentations = 0;
        PanelPresentation presentation = PanelPresentation::automatic;
        IconGraph graph;
        int graphs = 0;
    };
    explicit FakeStatusItem(std::shared_ptr<Log> log) : log(std::move(log))
    {
        // Needs this-> because the parameter has the same name and was moved from, so it is null
        // by now.
        ++this->log->created;
    }
    ~FakeStatusItem() override { ++log->destroyed; }
    void setMenu(MenuModel menu) override { log->menu = std::move(menu); }
    void setTitle(const std::vector<TitleRun>&, const std::string& plainText) override
    {
        // The styled runs are ignored; tests compare the plain text.
        ++log->titles;
        log->plainText = plainText;
    }
    void setToolTip(const std::string& toolTip) override
    {
        log->toolTip = toolTip;
        ++log->toolTips;
    }
    void setPresentation(PanelPresentation presentation) override
    {
        ++log->presentations;
        log->presentation = presentation;
    }
    void setIconGraph(const IconGraph& graph) override
    {
        log->graph = graph;
        ++log->graphs;
    }
    void setTitleGuide(const std::string& widestPlainText) override
    {
        log->guide = widestPlainText;
    }
    std::shared_ptr<Log> log;
};

} // namespace nimbrel::testing
