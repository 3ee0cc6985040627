// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the project model owns and hands to each of its areas when it makes them: the project
// and the per-project services. They outlive every area.

namespace wexly {

class AppSettings;
class FileReferences;
class FileTreeModel;
class Preferences;
class ProjectLocalStore;
class ProjectStore;
class TerminalsModel;
class UnsavedBackups;
struct Project;

struct ProjectServices {
    const Project& project;
    AppSettings& settings;
    // The standard user defaults, as they stood when the model was made.
    Preferences& defaults;
    ProjectStore& store;
    ProjectLocalStore& localStore;
    TerminalsModel& terminals;
    FileTreeModel& fileTree;
    FileReferences& references;
    UnsavedBackups& backups;
};

} // namespace wexly
