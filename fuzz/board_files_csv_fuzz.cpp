// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of any text through the board files' CSV writer; a reader of the quoting rules must
// get the same rows back, after the byte-order mark.
#include "domain/export/BoardFiles.h"

#include <cstdlib>

namespace board_files_csv_fuzz {

using namespace wexly;

namespace {

// Quoted fields may hold anything; unquoted ones end at a comma or CR LF.
QList<QStringList> readBack(QStringView text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == u'"') {
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        field.append(u'"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.append(text[i]);
            }
        }
        if (i >= text.size())
            abort(); // every row ends with CR LF
        if (text[i] == u',') {
            row.append(field);
            field.clear();
            ++i;
        } else if (text.mid(i, 2) == u"\r\n") {
            row.append(field);
            field.clear();
            rows.append(row);
            row.clear();
            i += 2;
        } else if (text[i] == u'"' || text[i] == u'\r' || text[i] == u'\n') {
            abort(); // unquoted where it needed quotes
        } else {
            field.append(text[i++]);
        }
    }
    if (!row.isEmpty() || !field.isEmpty())
        abort();
    return rows;
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    // U+0001 ends a row, U+0002 a field; every row has at least one field.
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QStringList> rows;
    if (!input.isEmpty())
        for (QStringView row : QStringView(input).split(u'\x01'))
            rows.append([&] {
                QStringList fields;
                for (QStringView field : row.split(u'\x02'))
                    fields.append(field.toString());
                return fields;
            }());
    const QByteArray bytes = BoardFiles::csv(rows);
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        abort();
    if (readBack(QString::fromUtf8(bytes.mid(3))) != rows)
        abort();
    return 0;
}

} // namespace board_files_csv_fuzz
