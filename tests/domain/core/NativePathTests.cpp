// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/NativePath.h"

#include <QtCore/QList>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace native_path_tests {

using namespace wexly;

TEST(NativePath, EveryByteStringComesBackAsItsBytes)
{
    struct Case {
        QByteArray bytes;
        bool stray;
        const char16_t* shown;
    };
    const QList<Case> cases{
        {"plain.txt", false, u"plain.txt"},
        {"\xe6\x97\xa5\xe6\x9c\xac.md", false, u"日本.md"},
        {"\xf0\x9f\x98\x80", false, u"😀"},
        {"bad\xff.txt", true, u"bad\uFFFD.txt"},
        {"\xef\xbf\xbd", false, u"\uFFFD"}, // a real replacement character is no stray byte
        {"\xc3", true, u"\uFFFD"},           // a sequence cut short
        {"\xc0\xaf", true, u"\uFFFD\uFFFD"}, // overlong "/"
        {"\xed\xa0\x80", true, u"\uFFFD\uFFFD\uFFFD"}, // a surrogate written out
        {"\xf4\x90\x80\x80", true, u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"a\x80" "b\xfe\xe6\x97\xa5", true, u"a\uFFFDb\uFFFD日"},
        {"\xed\xb2\x80", true, u"\uFFFD\uFFFD\uFFFD"}, // U+DC80 itself written out
    };
    for (const Case& c : cases) {
        const QString text = NativePath::decode(c.bytes);
        EXPECT_EQ(NativePath::encode(text), c.bytes) << c.bytes.toHex().toStdString();
        EXPECT_EQ(NativePath::holdsStrayBytes(text), c.stray) << c.bytes.toHex().toStdString();
        EXPECT_EQ(NativePath::shown(text), QString::fromUtf16(c.shown)) << c.bytes.toHex().toStdString();
    }
    // Two names that show alike stay two texts.
    EXPECT_NE(NativePath::decode("bad\xff"), NativePath::decode("bad\xfe"));
    EXPECT_NE(NativePath::decode("bad\xff"), NativePath::decode("bad\xef\xbf\xbd"));
}

} // namespace native_path_tests
