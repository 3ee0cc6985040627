// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the command palette lists: boards, files and commands; a line of the active file;
// symbols of the active file; symbols of the whole project. The project model holds the
// palette's mode, so the type lives with it.
#include "models/project/WindowState.h"
