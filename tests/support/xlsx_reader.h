/*
 * Reads a saved workbook back into plain values that a test can compare with what was written. The
 * constructor does all the work: it unzips the file into parts, then walks the XML of the shared
 * strings, the first sheet and its drawing, filling public members that the accessors only look
 * up. Parts stay available as raw bytes for checks the parsed members don't cover. A missing part
 * reads as empty XML and leaves its members empty, so a failed read shows up as absent data, not
 * as an exception.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include "support/zip_parts.h"

#include <map>

// A written workbook read back from its zip: the parts, the first sheet's
// cells and row heights, and the pictures' anchors.
struct XlsxPicture {
    // Position of the top left corner, 0-based as the drawing XML itself counts, so no 1 is taken
    // off as for cell references. It stays -1 when the anchor had no "from" element.
    int col = -1;
    int row = -1;
    // Offsets into that cell and the size below are in EMU, 914400 to the inch.
    qint64 colOffset = 0;
    qint64 rowOffset = 0;
    qint64 cx = 0;
    qint64 cy = 0;
    QString media; // the part the picture shows, e.g. "xl/media/image1.png"
};

struct XlsxCell {
    // For "s" the type is kept, but the value already holds the looked-up string and not its
    // index.
    QString type; // "n", "s", "inlineStr", "str"
    QString value; // a number's text, or the string
};

class XlsxReadBack {
public:
    explicit XlsxReadBack(const QString &path)
    {
        parts = readZipParts(path);
        // Must run before readSheet(), which resolves shared string indexes as each cell closes.
        readStrings();
        readSheet();
        readDrawing();
    }

    // Tells only that the zip gave at least one entry; the sheet may still be absent or malformed.
    bool ok() const { return !parts.empty(); }
    QByteArray part(const QString &name) const
    {
        const auto it = parts.find(name);
        return it == parts.end() ? QByteArray() : it->second;
    }
    QStringList media() const
    {
        // Follows the map's key order, which is by text: image10.png comes before image2.png.
        QStringList out;
        for (const auto &[name, bytes] : parts)
            if (name.startsWith(QLatin1String("xl/media/")))
                out << name;
        return out;
    }
    QStringList sheetNames() const
    {
        QStringList names;
        QXmlStreamReader x(part(QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                names << x.attributes().value(QStringLiteral("name")).toString();
        }
        return names;
    }
    // 0-based row and column, as the writer counts them.
    std::optional<XlsxCell> cell(int row, int col) const
    {
        const auto it = cells.constFind(qMakePair(row, col));
        if (it == cells.cend())
            return std::nullopt;
        return *it;
    }
    QString text(int row, int col) const
    {
        const auto c = cell(row, col);
        return c ? c->value : QString();
    }
    QList<XlsxCell> rowCells(int row, int columns) const
    {
        // Keeps one entry per column, so list index equals column; a gap becomes a cell with an
        // empty type.
        QList<XlsxCell> out;
        for (int c = 0; c < columns; ++c)
            out << cell(row, c).value_or(XlsxCell {});
        return out;
    }

    std::map<QString, QByteArray> parts;
    QHash<QPair<int, int>, XlsxCell> cells;
    QHash<int, double> rowHeights; // 0-based rows with a height of their own
    QHash<int, double> colWidths; // 0-based columns with a width of their own
    QList<XlsxPicture> pictures;
    int rowCount = 0;

private:
    // Splits a reference such as "AB12" into 0-based row and column. The letters are base 26 with
    // A as 1: A gives 1, then B gives 1 * 26 + 2 = 28, so the result is row 11, column 27.
    static QPair<int, int> cellRef(const QString &ref)
    {
        int col = 0;
        int i = 0;
        while (i < ref.size() && ref[i].isLetter())
            col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
        return { ref.mid(i).toInt() - 1, col - 1 };
    }

    void readStrings()
    {
        QXmlStreamReader x(part(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool in = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                in = true;
                current.clear();
            } else if (in && x.isStartElement() && x.name() == QLatin1String("t")) {
                // Appends, because rich text splits one string over several "t" runs.
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                // Empty strings are added too: cells refer to entries by position, and skipping
                // one would shift the rest.
                strings << current;
                in = false;
            }
        }
    }

    void readSheet()
    {
        QXmlStreamReader x(part(QStringLiteral("xl/worksheets/sheet1.xml")));
        QPair<int, int> at;
        XlsxCell c;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) {
                // The cell is stored at its end tag, once the type from the start tag and the text
                // from its children are both known.
                if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    if (c.type == QLatin1String("s"))
                        c.value = strings.value(c.value.toInt());
                    cells.insert(at, c);
                }
                continue;
            }
            const auto a = x.attributes();
            if (x.name() == QLatin1String("row")) {
                const int r = a.value(QStringLiteral("r")).toInt() - 1;
                // The highest row number seen, not the number of row elements: a sheet with only
                // row 7 gives 7.
                rowCount = std::max(rowCount, r + 1);
                if (a.hasAttribute(QStringLiteral("ht")))
                    rowHeights.insert(r, a.value(QStringLiteral("ht")).toDouble());
            } else if (x.name() == QLatin1String("col")) {
                // One "col" element covers an inclusive 1-based range: min 2 and max 4 set columns
                // 1, 2 and 3.
                for (int col = a.value(QStringLiteral("min")).toInt();
                     col <= a.value(QStringLiteral("max")).toInt(); ++col)
                    colWidths.insert(col - 1, a.value(QStringLiteral("width")).toDouble());
            } else if (x.name() == QLatin1String("c")) {
                at = cellRef(a.value(QStringLiteral("r")).toString());
                c = XlsxCell { a.value(QStringLiteral("t")).toString(), QString() };
                // A cell without a "t" attribute is a number by the format's default.
                if (c.type.isEmpty())
                    c.type = QStringLiteral("n");
            } else if (x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) {
                c.value += x.readElementText();
            }
        }
    }

    void readDrawing()
    {
        // Relationship ids of the drawing to media parts.
        QHash<QString, QString> targets;
        // The relationships are read first because each picture names its image only by id. A
        // target "../media/image1.png" becomes "xl/media/image1.png", the key used in parts.
        QXmlStreamReader rels(part(QStringLiteral("xl/drawings/_rels/drawing1.xml.rels")));
        while (!rels.atEnd()) {
            rels.readNext();
            if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
                targets.insert(rels.attributes().value(QStringLiteral("Id")).toString(),
                    QStringLiteral("xl/")
                        + rels.attributes()
                              .value(QStringLiteral("Target"))
                              .toString()
                              .remove(QStringLiteral("../")));
        }
        QXmlStreamReader x(part(QStringLiteral("xl/drawings/drawing1.xml")));
        XlsxPicture p;
        // A two-cell anchor repeats the same col and row names under "to"; this flag keeps the
        // bottom right corner from overwriting the top left one.
        bool inFrom = false;
        QString field;
        while (!x.atEnd()) {
            x.readNext();
            const QString name = x.name().toString();
            if (x.isStartElement()) {
                if (name == QLatin1String("twoCellAnchor") || name == QLatin1String("oneCellAnchor"))
                    p = XlsxPicture {};
                else if (name == QLatin1String("from"))
                    inFrom = true;
                else if (inFrom
                    && (name == QLatin1String("col") || name == QLatin1String("colOff")
                        || name == QLatin1String("row") || name == QLatin1String("rowOff"))) {
                    const qint64 v = x.readElementText().toLongLong();
                    if (name == QLatin1String("col"))
                        p.col = int(v);
                    else if (name == QLatin1String("colOff"))
                        p.colOffset = v;
                    else if (name == QLatin1String("row"))
                        p.row = int(v);
                    else
                        p.rowOffset = v;
                } else if (name == QLatin1String("ext")
                    && x.attributes().hasAttribute(QStringLiteral("cx"))) {
                    p.cx = x.attributes().value(QStringLiteral("cx")).toLongLong();
                    p.cy = x.attributes().value(QStringLiteral("cy")).toLongLong();
                } else if (name == QLatin1String("blip")) {
                    for (const auto &attr : x.attributes())
                        if (attr.name() == QLatin1String("embed"))
                            p.media = targets.value(attr.value().toString());
                }
            } else if (x.isEndElement()) {
                if (name == QLatin1String("from"))
                    inFrom = false;
                else if (name == QLatin1String("twoCellAnchor") || name == QLatin1String("oneCellAnchor"))
                    pictures << p;
            }
        }
    }

    QStringList strings;
};
