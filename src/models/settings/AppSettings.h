// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/session/PermissionMode.h"
#include "models/settings/AppAppearance.h"
#include "models/settings/AppLanguage.h"
#include "models/settings/GlassStyle.h"
#include "models/settings/SCMListStyle.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace wexly {

class ModelProvider;
class Preferences;

// The application's settings, one instance for the process, on the main thread. Each
// setting is read once at start with its default and clamp; every assignment writes its key
// at once (also when the value is unchanged) and signals ...Changed only when the value
// changed. Nothing is read back from the preferences after start.
class AppSettings final : public QObject {
    Q_OBJECT
public:
    enum class Provider { anthropic, mock };

    // The name posted on the default notification centre after every assignment of
    // allowsExternalTerminals.
    static const QString externalTerminalAccessChanged;
    // The account of the model provider's API key in the keychain.
    static const QString apiKeyAccount;
    // The model ids offered, in order.
    static const QStringList& anthropicModels();
    static QString defaultModel() { return QStringLiteral("claude-sonnet-5"); }
    static constexpr double defaultEditorFontSize = 12.5;

    // Copies the settings of the earlier identifier once, then reads every setting; checks
    // the keychain for the API key off the main thread (hasAPIKey follows when it answers).
    explicit AppSettings(Preferences& defaults, QObject* parent = nullptr);
    // Over the standard preferences.
    explicit AppSettings(QObject* parent = nullptr);

    Provider provider() const { return m_provider; }
    void setProvider(Provider value);
    QString model() const { return m_model; }
    void setModel(const QString& value);
    QString humanName() const { return m_humanName; }
    void setHumanName(const QString& value);
    // Not stored: whoever stores or removes the key assigns it.
    bool hasAPIKey() const { return m_hasAPIKey; }
    void setHasAPIKey(bool value);
    PermissionMode permissionMode() const { return m_permissionMode; }
    void setPermissionMode(PermissionMode value);
    bool connectsTypedCLI() const { return m_connectsTypedCLI; }
    void setConnectsTypedCLI(bool value);
    bool showsAllRecords() const { return m_showsAllRecords; }
    void setShowsAllRecords(bool value);
    double editorFontSize() const { return m_editorFontSize; }
    void setEditorFontSize(double value);
    int editorTabWidth() const { return m_editorTabWidth; }
    void setEditorTabWidth(int value);
    // Nothing: wrapping follows the file's language.
    std::optional<bool> editorWrap() const { return m_editorWrap; }
    void setEditorWrap(std::optional<bool> value);
    bool editorShowsMinimap() const { return m_editorShowsMinimap; }
    void setEditorShowsMinimap(bool value);
    bool editorIndentUsesTabs() const { return m_editorIndentUsesTabs; }
    void setEditorIndentUsesTabs(bool value);
    bool editorDetectIndentation() const { return m_editorDetectIndentation; }
    void setEditorDetectIndentation(bool value);
    bool editorFormatOnSave() const { return m_editorFormatOnSave; }
    void setEditorFormatOnSave(bool value);
    QString globalInstructions() const { return m_globalInstructions; }
    void setGlobalInstructions(const QString& value);
    bool scmSuggestsMessages() const { return m_scmSuggestsMessages; }
    void setScmSuggestsMessages(bool value);
    bool scmConfirmsPush() const { return m_scmConfirmsPush; }
    void setScmConfirmsPush(bool value);
    SCMListStyle scmListStyle() const { return m_scmListStyle; }
    void setScmListStyle(SCMListStyle value);
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    void setNotificationsEnabled(bool value);
    GlassStyle glassStyle() const { return m_glassStyle; }
    void setGlassStyle(GlassStyle value);
    bool allowsExternalTerminals() const { return m_allowsExternalTerminals; }
    void setAllowsExternalTerminals(bool value);
    bool languagesFetchAutomatically() const { return m_languagesFetchAutomatically; }
    void setLanguagesFetchAutomatically(bool value);
    bool diffSideBySide() const { return m_diffSideBySide; }
    void setDiffSideBySide(bool value);
    AppLanguage language() const { return m_language; }
    void setLanguage(AppLanguage value);
    AppAppearance appearance() const { return m_appearance; }
    void setAppearance(AppAppearance value);
    // The interface language of this process; `language` differing from it asks for a relaunch.
    AppLanguage languageAtLaunch() const { return m_languageAtLaunch; }
    // Only the settings are compared: choosing Japanese after a launch that followed a Japanese
    // system still offers the restart.
    bool languageNeedsRelaunch() const { return m_language != m_languageAtLaunch; }

    // Changes with editorTabWidth, editorIndentUsesTabs and editorDetectIndentation (each
    // combination a distinct number); indentVersionChanged follows any of the three.
    int indentVersion() const;
    // The configured model provider: a fresh scripted demonstration for `mock`; for `anthropic`
    // the account's provider while the account is signed in, else the API-key provider while
    // the keychain holds a key, else none (then missingProviderNotice says why).
    std::shared_ptr<ModelProvider> makeProvider() const;
    // The notice shown when no model provider can be used; `aiName` is never translated.
    QString missingProviderNotice(const QString& aiName) const;
    // Font size plus `delta`, kept within 9...24.
    void zoomEditor(double delta);
    void resetEditorZoom();

signals:
    void providerChanged();
    void modelChanged();
    void humanNameChanged();
    void hasAPIKeyChanged();
    void permissionModeChanged();
    void connectsTypedCLIChanged();
    void showsAllRecordsChanged();
    void editorFontSizeChanged();
    void editorTabWidthChanged();
    void editorWrapChanged();
    void editorShowsMinimapChanged();
    void editorIndentUsesTabsChanged();
    void editorDetectIndentationChanged();
    void editorFormatOnSaveChanged();
    void globalInstructionsChanged();
    void scmSuggestsMessagesChanged();
    void scmConfirmsPushChanged();
    void scmListStyleChanged();
    void notificationsEnabledChanged();
    void glassStyleChanged();
    void allowsExternalTerminalsChanged();
    void languagesFetchAutomaticallyChanged();
    void diffSideBySideChanged();
    void languageChanged();
    void appearanceChanged();
    void indentVersionChanged();

private:
    void read();
    void checkAPIKey();

    Preferences& m_defaults;
    Provider m_provider = Provider::anthropic;
    QString m_model;
    QString m_humanName;
    bool m_hasAPIKey = false;
    bool m_hasAPIKeyAssigned = false;
    PermissionMode m_permissionMode = PermissionMode::confirm;
    bool m_connectsTypedCLI = true;
    bool m_showsAllRecords = false;
    double m_editorFontSize = defaultEditorFontSize;
    int m_editorTabWidth = 4;
    std::optional<bool> m_editorWrap;
    bool m_editorShowsMinimap = false;
    bool m_editorIndentUsesTabs = false;
    bool m_editorDetectIndentation = true;
    bool m_editorFormatOnSave = false;
    QString m_globalInstructions;
    bool m_scmSuggestsMessages = true;
    bool m_scmConfirmsPush = false;
    SCMListStyle m_scmListStyle = SCMListStyle::checkboxes;
    bool m_notificationsEnabled = true;
    GlassStyle m_glassStyle = GlassStyle::regular;
    bool m_allowsExternalTerminals = false;
    bool m_languagesFetchAutomatically = true;
    bool m_diffSideBySide = true;
    AppLanguage m_language = AppLanguage::system;
    AppAppearance m_appearance = AppAppearance::dark;
    AppLanguage m_languageAtLaunch = AppLanguage::system;
};

QString toString(AppSettings::Provider provider);
std::optional<AppSettings::Provider> providerFromString(QStringView text);

// The notice of missingProviderNotice for a given account state: the sign-in text when the
// cloud service is configured and nobody is signed in, else the API-key text.
QString missingProviderNotice(bool serviceAvailable, bool signedIn, const QString& aiName);

} // namespace wexly
