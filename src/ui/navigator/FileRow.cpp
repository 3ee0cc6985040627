// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/FileRow.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace wexly::FileRow {

// Works out which marks a tree row carries beside its name, draws them, and lists the texts of its
// menu. marks() reduces a row's facts to a Marks value, or to nothing for a plain row;
// paintMarks() then draws that value from the right edge leftwards, taking the letter and its
// hover text from gitLetter() and gitHelp(). The functions keep no state between calls, so changed
// inputs show only after marks() runs again and its result is painted.
QString gitHelp(GitFileState state)
{
    switch (state) {
    case GitFileState::modified: return UIText::l(QStringLiteral("変更（HEAD から）"));
    case GitFileState::added: return UIText::l(QStringLiteral("追加（stage 済み）"));
    case GitFileState::untracked: return UIText::l(QStringLiteral("Git の外（未追跡）"));
    case GitFileState::deleted: return UIText::l(QStringLiteral("削除"));
    case GitFileState::renamed: return UIText::l(QStringLiteral("名前の変更"));
    case GitFileState::conflicted: return UIText::l(QStringLiteral("衝突"));
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when a new enumerator is not handled here.
    return {};
}

QString gitLetter(GitFileState state)
{
    switch (state) {
    case GitFileState::modified: return QStringLiteral("M");
    case GitFileState::added: return QStringLiteral("A");
    case GitFileState::untracked: return QStringLiteral("U");
    case GitFileState::deleted: return QStringLiteral("D");
    case GitFileState::renamed: return QStringLiteral("R");
    case GitFileState::conflicted: return QStringLiteral("!");
    }
    return {};
}

// Folders and files take separate paths: a folder can show only the unsaved and changed-inside
// dots, and its git state and reference counts are ignored.
std::optional<Marks> marks(const MarkInputs& in)
{
    Marks out;
    out.unsaved = in.unsaved;
    if (in.isFolder) {
        if (!in.unsaved && !in.changedFolder)
            return std::nullopt;
        out.changedInside = in.changedFolder;
        return out;
    }
    if (!in.unsaved && in.count < 1 && in.others == 0 && !in.git)
        return std::nullopt;
    out.git = in.git;
    // The open board's count wins over the other boards. With count 2 and others 3 the mark reads
    // "2" and the help names both numbers; with count 0 and others 3 it reads "他" and the help
    // names only the 3.
    if (in.count > 0 || in.others > 0) {
        out.referencesHere = in.count >= 1;
        out.references = out.referencesHere ? QString::number(in.count) : UIText::l(QStringLiteral("他"));
        if (in.count < 1) {
            out.referencesHelp = UIText::l(QStringLiteral("他の %lld 枚のボードにある"), {in.others});
        } else {
            out.referencesHelp = UIText::l(QStringLiteral("このボードに %lld 枚"), {in.count});
            if (in.others >= 1)
                out.referencesHelp += UIText::l(QStringLiteral("、他の %lld 枚のボードにもある"), {in.others});
        }
    }
    return out;
}

// `right` is the edge where the next mark ends; each mark drawn moves it left by its own width
// plus a 6 px gap. The order is therefore git letter or folder dot, unsaved dot, then references,
// and an absent mark leaves no hole.
double paintMarks(QPainter& p, const Marks& m, const QRectF& box, bool dark, QList<QPair<QRectF, QString>>* helpAt)
{
    double right = box.right();
    const double cy = box.center().y();
    const auto help = [&](const QRectF& r, const QString& text) {
        if (helpAt)
            helpAt->append({r, text});
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (m.git) {
        const QFont font = Theme::font(10, QFont::DemiBold, Theme::FontDesign::monospaced);
        const QString letter = gitLetter(*m.git);
        const double w = QFontMetricsF(font).horizontalAdvance(letter);
        const std::optional<ThemeColor> color = Theme::gitColor(m.git);
        p.setFont(font);
        // A state without a colour of its own falls back to the dim text colour.
        p.setPen(Theme::resolve(color ? *color : Theme::text3(), dark));
        const QRectF r(right - w, box.top(), w, box.height());
        p.drawText(r, Qt::AlignCenter, letter);
        help(r, gitHelp(*m.git));
        right -= w + 6;
    } else if (m.changedInside) {
        QColor color = Theme::resolve(Theme::gitModifiedColor(), dark);
        color.setAlphaF(0.8);
        const QRectF r(right - 5, cy - 2.5, 5, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r);
        // The hover area is larger than the 5 by 5 dot, 11 by 17, so that it is easier to hit.
        help(r.adjusted(-3, -6, 3, 6), UIText::l(QStringLiteral("中に変更がある")));
        right -= 5 + 6;
    }
    if (m.unsaved) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::resolve(Theme::text2(), dark));
        p.drawEllipse(QRectF(right - 6, cy - 3, 6, 6));
        right -= 6 + 6;
    }
    if (m.references) {
        const QColor color = Theme::resolve(m.referencesHere ? Theme::text2() : Theme::text3(), dark);
        p.setFont(Theme::mono());
        const double w = QFontMetricsF(p.font()).horizontalAdvance(*m.references);
        p.setPen(color);
        const QRectF text(right - w, box.top(), w, box.height());
        p.drawText(text, Qt::AlignCenter, *m.references);
        // The symbol's 10 px box sits 2 px left of the number, and the help box spans both.
        const QRectF symbol(text.left() - 2 - 10, cy - 5, 10, 10);
        SymbolIcon::paint(p, symbol, QStringLiteral("rectangle.on.rectangle"), color, 8);
        help(QRectF(symbol.left(), box.top(), text.right() - symbol.left(), box.height()), m.referencesHelp);
        right = symbol.left() - 6;
    }
    p.restore();
    // Takes off the gap left after the last mark: the unsaved dot alone moves `right` by 12 and
    // gives 6. With nothing drawn the sum is -6, which the clamp turns into 0.
    return std::max(0.0, box.right() - right - 6);
}

QStringList menuItems(bool isFolder, std::optional<GitFileState> git)
{
    QStringList items;
    if (isFolder) {
        items << UIText::l(QStringLiteral("新しいファイル")) << UIText::l(QStringLiteral("新しいフォルダ")) << QString();
    } else {
        items << UIText::l(QStringLiteral("同じフォルダに新しいファイル")) << UIText::l(QStringLiteral("同じフォルダに新しいフォルダ")) << QString()
              << UIText::l(QStringLiteral("エディタで開く"));
        // An empty `git` equals neither state, so a file without one gets no diff entry.
        if (git == GitFileState::modified || git == GitFileState::renamed)
            items << UIText::l(QStringLiteral("変更を見る（HEAD との差分）"));
        items << UIText::l(QStringLiteral("ボードに置く")) << QString();
    }
    items << UIText::l(QStringLiteral("名前を変更")) << UIText::l(QStringLiteral("複製")) << QString() << UIText::l(QStringLiteral("ファイルマネージャで表示"))
          << UIText::l(QStringLiteral("パスをコピー")) << UIText::l(QStringLiteral("相対パスをコピー")) << QString()
          << UIText::l(QStringLiteral("ゴミ箱に入れる"));
    return items;
}

} // namespace wexly::FileRow
