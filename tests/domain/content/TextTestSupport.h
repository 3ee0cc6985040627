// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Board text measured with exact numbers: a 15-point character is 7.5 wide (15 when wide),
// and a 15-point line 18 high.

#include "domain/content/BoardText.h"
#include "domain/content/FrameLabel.h"
#include "domain/content/TextMeasurer.h"

#include <QtGui/QFont>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace wexly::test {

// The fixed measurer, remembering the widths it was asked to wrap at.
class RecordingMeasurer final : public TextMeasurer {
public:
    FixedTextMeasurer fixed;

    double lineWidth(const QString& text, const QFont& font, double kern) const override
    {
        return fixed.lineWidth(text, font, kern);
    }
    double wrappedHeight(const QString& text, const QFont& font, double kern, double width) const override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_widths.append(width);
        }
        return fixed.wrappedHeight(text, font, kern, width);
    }
    double defaultLineHeight(const QFont& font) const override { return fixed.defaultLineHeight(font); }

    QList<double> widths() const
    {
        const std::lock_guard lock(m_mutex);
        return m_widths;
    }

private:
    mutable std::mutex m_mutex;
    mutable QList<double> m_widths;
};

class FixedTextTest : public ::testing::Test {
protected:
    void SetUp() override { FrameLabel::clearWidths(); }
    void TearDown() override { FrameLabel::clearWidths(); }

    std::shared_ptr<RecordingMeasurer> measurer = std::make_shared<RecordingMeasurer>();
    ScopedTextMeasurer scope{measurer};
};

} // namespace wexly::test
