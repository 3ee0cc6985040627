// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/core/Expected.h"
#include "domain/json/JSONCoding.h"
#include "domain/session/PermissionCategory.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// An open project, identified by its root folder (an absolute path).
struct Project {
    QString rootURL;

    QString id() const { return rootURL; }
    QString tessaryURL() const; // the data folder ".tessary"
    QString boardsURL() const;  // ".tessary/boards"
    QString manifestURL() const; // ".tessary/project.json"
    // The board file of a board: its upper-case id and ".json".
    QString boardFileURL(const QUuid& boardID) const;

    friend bool operator==(const Project&, const Project&) = default;
};
size_t qHash(const Project& project, size_t seed = 0) noexcept;
bool decode(JSONDecoder& d, const JSONValue& json, Project& out);
JSONValue encode(const JSONEncoder& e, const Project& project);

// What the project's manifest says.
struct ProjectManifest {
    QList<QUuid> boardOrder;
    std::optional<QUuid> lastBoardID;
    QString instructions;
    QStringList excludedPatterns = defaultExcludedPatterns();
    // Read when present, never written.
    std::optional<QList<PermissionCategory>> alwaysAllowed;

    static QStringList defaultExcludedPatterns();
    friend bool operator==(const ProjectManifest&, const ProjectManifest&) = default;
};
size_t qHash(const ProjectManifest& manifest, size_t seed = 0) noexcept;
bool decode(JSONDecoder& d, const JSONValue& json, ProjectManifest& out);
JSONValue encode(const JSONEncoder& e, const ProjectManifest& manifest);
// The manifest file text (pretty, sorted keys), always without `alwaysAllowed`.
std::optional<QByteArray> manifestFileText(ProjectManifest manifest);
Expected<ProjectManifest, DecodingError> readManifest(QByteArrayView utf8);

// One entry of the recent-projects list.
struct RecentProject {
    QString path; // canonical root path; also the identity
    Date lastOpened;
    std::optional<QString> lastBoardName;

    QString id() const { return path; }
    friend bool operator==(const RecentProject&, const RecentProject&) = default;
};
size_t qHash(const RecentProject& project, size_t seed = 0) noexcept;
bool decode(JSONDecoder& d, const JSONValue& json, RecentProject& out);
JSONValue encode(const JSONEncoder& e, const RecentProject& project);


} // namespace wexly
