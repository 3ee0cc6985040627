// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/localization/SystemReason.h"

#include "services/localization/UIText.h"

#include <cerrno>
#include <cstring>

namespace wexly::SystemReason {

// Turns an errno value into one or two lines of text: a translated cause picked by the switch,
// then strerror's words, read from the local 8-bit encoding, as the detail.
QString described(int code)
{
    QString cause;
    switch (code) {
    case ENOSPC:
    case EDQUOT: cause = UIText::l(QStringLiteral("ディスクの空きが足りません。")); break;
    case EFBIG: cause = UIText::l(QStringLiteral("ファイルがこの場所に書ける大きさを超えています。")); break;
    case EACCES:
    case EPERM: cause = UIText::l(QStringLiteral("書き込む権限がありません。")); break;
    case EROFS: cause = UIText::l(QStringLiteral("読み取り専用の場所です。")); break;
    default: break;
    }
    const QString detail = UIText::l(QStringLiteral("詳細：%@"), {QString::fromLocal8Bit(std::strerror(code))});
    // EIO, for one, matches no case, so cause stays empty and the detail stands alone.
    return cause.isEmpty() ? detail : cause + u'\n' + detail;
}

} // namespace wexly::SystemReason
