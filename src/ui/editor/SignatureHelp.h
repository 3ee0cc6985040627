// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Signature help: while the person types a call's arguments, a bubble above the cursor shows
// the called function's signature with the parameter being typed in bold, its documentation
// and which overload it is ("2/3"). The bubble is a tool-tip window: it never takes the keys.
#include "domain/json/JSONValue.h"
#include "services/lsp/TextPositions.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class EditorLanguageSupport;
class Timer;

struct SignatureInfo {
    QString label;
    std::optional<QString> documentation;
    struct Parameter {
        // A string label, or the [start, end] offsets into the signature's label.
        std::optional<QString> label;
        std::optional<QList<double>> offsets;
        std::optional<QString> documentation;
    };
    QList<Parameter> parameters;
    std::optional<int> activeParameter;
};

struct SignatureHelpAnswer {
    QList<SignatureInfo> signatures;
    std::optional<int> activeSignature;
    std::optional<int> activeParameter;
    // A server's SignatureHelp value; none when it is no object.
    static std::optional<SignatureHelpAnswer> decode(const JSONValue& value);
};

class SignatureBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 720;
    static constexpr int minWidth = 160;
    static constexpr int maxHeight = 200;
    static constexpr int documentationLines = 3;

    SignatureBubble(const SignatureInfo& signature, int activeParameter, int count, int index, QWidget* parent = nullptr);

    // The UTF-16 range of the label to emphasise; none when the parameter does not name one.
    static std::optional<TextRange> activeRange(const SignatureInfo& signature, int active);
    static std::optional<QString> parameterDocumentation(const SignatureInfo& signature, int active);
    // A documentation value shown: trimmed, images removed, paragraph breaks as a blank.
    static std::optional<QString> text(const std::optional<QString>& documentation);
    // The line shown under the signature, or none.
    static std::optional<QString> documentationLine(const SignatureInfo& signature, int active);
    // The label as rich text with the active parameter in bold (escaped).
    static QString labelHTML(const SignatureInfo& signature, int active, const QWidget* look);
    // "2/3", or empty for one signature.
    static QString counter(int count, int index);
    QString shownDocumentation() const;
    QString shownCounter() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_documentation;
    QString m_counter;
};

class SignatureHelpController : public QObject {
    Q_OBJECT
public:
    static constexpr int firstRetryMs = 400;
    static constexpr int secondRetryMs = 800;

    explicit SignatureHelpController(EditorLanguageSupport& support);
    ~SignatureHelpController() override;

    void textReplaced(const QString& text);
    void selectionChanged();
    void request();
    void hide();
    bool isShown() const;
    SignatureBubble* bubble() const { return m_bubble; }
    QWidget* panel() const { return m_panel; }
    int generation() const { return m_generation; }

private:
    void attempt(int generation, LSPPosition position, int offset, int number);
    void show(const SignatureHelpAnswer& answer, int offset);

    QPointer<EditorLanguageSupport> m_support;
    QPointer<QWidget> m_panel;
    QPointer<SignatureBubble> m_bubble;
    std::unique_ptr<Timer> m_retry;
    int m_generation = 0;
};

} // namespace wexly
