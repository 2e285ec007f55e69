# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end test scripts.

# skip_if_missing [WHAT...]: with anything missing, reports the test as skipped (exit 77), or in
# CI, where `make test` has installed everything, as failed.
skip_if_missing() {
    [ $# -eq 0 ] && return 0
    echo "skipped: missing $* (make test installs them)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
}
