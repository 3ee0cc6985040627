// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/core/Expected.h"
#include "domain/json/JSONCoding.h"
#include "domain/session/PermissionCategory.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

// Records of the per-project local store. Conversations, turns and tours are kept as the
// JSON objects their own coding gives; the store only has to read back what it wrote.
namespace wexly {

struct SavedSession {
    JSONObject session;
    QList<JSONObject> turns;
    friend bool operator==(const SavedSession&, const SavedSession&) = default;
};

struct SessionsFile {
    int format = 1;
    std::optional<QUuid> currentSessionID;
    QList<SavedSession> sessions;
    friend bool operator==(const SessionsFile&, const SessionsFile&) = default;
};

struct SavedTour {
    QString key;
    Date date;
    JSONObject tour;
};

bool decode(JSONDecoder& d, const JSONValue& json, SavedSession& out);
bool decode(JSONDecoder& d, const JSONValue& json, SessionsFile& out);
bool decode(JSONDecoder& d, const JSONValue& json, SavedTour& out);

// Compact texts with keys in field order, dates as seconds since 2001, "/" escaped.
std::optional<QByteArray> sessionsFileText(const SessionsFile& file);
std::optional<QByteArray> savedToursText(const QList<SavedTour>& tours);
std::optional<QByteArray> permissionsText(const QList<PermissionCategory>& categories);

Expected<SessionsFile, DecodingError> readSessionsFile(QByteArrayView utf8);
Expected<QList<SavedTour>, DecodingError> readSavedTours(QByteArrayView utf8);
// One unknown category fails the whole list.
Expected<QList<PermissionCategory>, DecodingError> readPermissions(QByteArrayView utf8);

} // namespace wexly
