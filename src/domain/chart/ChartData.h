// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The numbers a chart node draws from a table node: column names and data rows, default
// columns for a new chart, points grouped by label and aggregated per value column, and
// number reading and display. Pure functions over props; safe on any thread.

#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>

namespace wexly {

namespace ChartData {

enum class Kind { bar, line, pie, number };
enum class Aggregate { sum, avg, count, min, max };

QString toString(Kind value);
bool fromString(QStringView text, Kind& out);
QString label(Kind value); // "棒", "折れ線", "円", "数値"

QString toString(Aggregate value);
bool fromString(QStringView text, Aggregate& out);
QString label(Aggregate value); // "合計", "平均", "個数", "最小", "最大"
// The aggregate of a list: 0 for an empty list except with count, which counts.
double apply(Aggregate aggregate, const QList<double>& values);

using Rows = QList<QStringList>;

struct Point {
    QString label;
    QString series;
    double value = 0;

    // The label and the series joined with U+0001.
    QString id() const;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Result {
    QList<Point> points;    // label-major
    QStringList labels;     // distinct, in order of first appearance
    QStringList series;     // names of the value columns used
    std::optional<double> total; // number kind only
    QString caption;        // number kind only, "売上 の合計"
    qint64 skipped = 0;     // non-empty value cells that are no numbers
    friend bool operator==(const Result&, const Result&) = default;
};

struct Split {
    QStringList names;
    Rows rows;
    friend bool operator==(const Split&, const Split&) = default;
};

struct Defaults {
    Kind kind = Kind::bar;
    qint64 label = 0;
    QList<qint64> values;
    friend bool operator==(const Defaults&, const Defaults&) = default;
};

// Column names (from a header row, or 列1, 列2 ...) and the data rows of a table.
Split split(const JSONObject& tableProps);

// The number a cell shows: full-width digits, thousands separators, currency and unit signs,
// and negatives marked with △, ▲ or parentheses; nothing for other texts and for values
// that are not finite. Whatever the process locale.
std::optional<double> number(QStringView text);

// At least one non-blank cell in the column, and at least 60 % of those read as numbers.
bool isNumeric(const Rows& rows, qint64 column);

// The kind, label column and up to three value columns proposed for a new chart.
Defaults defaults(const JSONObject& tableProps);
Defaults defaults(const Split& table);

// Column indexes outside the table are dropped, and so is a repeated one.
Result compute(const JSONObject& tableProps, Kind kind, qint64 label, const QList<qint64>& values,
               Aggregate aggregate);
// The same over a table split once for both.
Result compute(const Split& table, Kind kind, qint64 label, const QList<qint64>& values, Aggregate aggregate);

// Display text in the current locale: whole numbers below 10^15 as grouped integers, others
// grouped with up to two fraction digits.
QString format(double value);

} // namespace ChartData

template <typename E>
QList<E> allCases();
template <>
QList<ChartData::Kind> allCases<ChartData::Kind>();
template <>
QList<ChartData::Aggregate> allCases<ChartData::Aggregate>();

} // namespace wexly
