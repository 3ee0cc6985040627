// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/json/JSONValue.h"
#include "services/platform/AppIdentity.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace wexly {

// The user's preferences (the platform's user defaults): typed JSON values by key, in the
// application's own domain. Keys are any text ("editor.fontSize", "terminal./home/a/b.dock").
// Registered defaults answer for absent keys and are never written. Readers and writers
// live on the main thread; a change is seen at once by every reader, and reaches the disk
// shortly after (writes merge) and at the latest at flush() or quit.
//
// Readings follow the platform's rules, here and nowhere else:
// - boolValue: a Boolean; a number is on when not 0; a text is on when, after leading white
//   space, a sign and zeros, it starts with Y, y, T, t or a digit 1 to 9; else off.
// - doubleValue / integerValue: a number (integers cut toward zero); a Boolean as 1 or 0;
//   the number a text starts with; else 0.
// - stringValue: a text; a number or a Boolean as its text; else nothing.
// - stringArray: a list made only of texts; else nothing.
// - storedBool: only a Boolean (the "holds a Boolean" test); else nothing.
class Preferences {
public:
    virtual ~Preferences();

    // The stored value, else the registered default, else nothing.
    virtual std::optional<JSONValue> object(const QString& key) const = 0;
    virtual void setObject(const QString& key, const JSONValue& value) = 0;
    virtual void removeObject(const QString& key) = 0;
    // Adds to (and replaces within) the registered defaults.
    virtual void registerDefaults(const JSONObject& defaults) = 0;
    // Every key the readers see: the registered defaults under the stored values.
    virtual JSONObject dictionaryRepresentation() const = 0;
    // The keys of dictionaryRepresentation() that begin with `prefix`, with their values, in
    // no particular order, until `visit` returns false. Cheaper than the whole dictionary.
    virtual void forEachKey(QStringView prefix, const std::function<bool(const QString& key, const JSONValue& value)>& visit) const;

    // The name of the application's own domain.
    virtual QString domainName() const = 0;
    // A whole domain by name: the own one or a sibling (an older identifier's); nothing when
    // it does not exist or cannot be read. Registered defaults are not part of a domain.
    virtual std::optional<JSONObject> persistentDomain(const QString& name) const = 0;
    // A value of the own domain alone (registered defaults aside); nothing when not stored.
    virtual std::optional<JSONValue> persistentObject(const QString& key) const = 0;
    // Replaces a whole domain.
    virtual void setPersistentDomain(const JSONObject& values, const QString& name) = 0;

    // Writes what is pending now.
    virtual void flush() = 0;

    std::optional<bool> storedBool(const QString& key) const;
    bool boolValue(const QString& key) const;
    double doubleValue(const QString& key) const;
    qint64 integerValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringArray(const QString& key) const;

    void setBool(const QString& key, bool value) { setObject(key, JSONValue(value)); }
    void setDouble(const QString& key, double value) { setObject(key, JSONValue(value)); }
    void setInteger(const QString& key, qint64 value) { setObject(key, JSONValue(value)); }
    void setString(const QString& key, const QString& value) { setObject(key, JSONValue(value)); }
    void setStringArray(const QString& key, const QStringList& value);

    // The readings above over one value, for code that holds a value rather than a key.
    static bool readsAsTrue(const JSONValue& value);
    static double readsAsDouble(const JSONValue& value);
    static qint64 readsAsInteger(const JSONValue& value);

    // The process-wide store: the file store of the application's config folder unless a
    // test or the start-up code set another (the caller keeps it alive; nullptr restores).
    static Preferences& standard();
    static void setStandard(Preferences* preferences);
};

// Preferences held in memory only, every domain included: the fake for tests.
class MemoryPreferences final : public Preferences {
public:
    explicit MemoryPreferences(QString domainName = AppIdentity::bundleIdentifier());

    std::optional<JSONValue> object(const QString& key) const override;
    void setObject(const QString& key, const JSONValue& value) override;
    void removeObject(const QString& key) override;
    void registerDefaults(const JSONObject& defaults) override;
    JSONObject dictionaryRepresentation() const override;
    QString domainName() const override { return m_domainName; }
    std::optional<JSONObject> persistentDomain(const QString& name) const override;
    std::optional<JSONValue> persistentObject(const QString& key) const override;
    void setPersistentDomain(const JSONObject& values, const QString& name) override;
    void flush() override {}

    // How many changes reached the store (each set, removal or domain replacement).
    int writeCount() const { return m_writeCount; }

private:
    QString m_domainName;
    JSONObject m_defaults;
    QHash<QString, JSONObject> m_domains;
    int m_writeCount = 0;
};

} // namespace wexly
