/*
 * Turns a board snapshot and its lines into two answers: a compact JSON document and a printable
 * HTML roll-call. Callers compute the lines with SnapshotLines and pass them in. Every register
 * text is decoded from Windows-1251 through text(), and the page also HTML-escapes it.
 */
#include "board_pages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>

#include "cp1251_codec.h"
#include "report_table.h"
#include "roll_call.h"

namespace orv::board {
namespace {

using report::BoardLine;
using report::BoardMoment;

// The single place where register bytes become a QString; every text in both answers passes
// through here.
QString text(std::string_view cp1251) {
    return cp1251::toQString(cp1251);
}

// The snapshot moment as "date time", joined from the report's own date and time texts.
QJsonValue moment(BoardMoment at) {
    return QString::fromStdString(report::BoardMomentDate(at) + " " + report::BoardMomentTime(at));
}

// Sections and teams are numbers in the register; one that is not stays a text, an unknown one
// is null.
QJsonValue number(std::string_view value) {
    // "12" gives the number 12. "12a" or " 12" stays text, because from_chars must consume all of
    // it. A number too large for long long also reports an error and stays text.
    if (value.empty()) {
        return QJsonValue::Null;
    }
    long long whole = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), whole);
    if (error == std::errc() && end == value.data() + value.size()) {
        return static_cast<qint64>(whole);
    }
    return text(value);
}

QString escaped(std::string_view cp1251) {
    return text(cp1251).toHtmlEscaped();
}

}  // namespace

std::vector<BoardLine> SnapshotLines(const report::BoardSnapshot& snapshot,
                                     const report::BoardSettings& settings) {
    return report::BoardLines(*snapshot.lamps, snapshot.stationNow(), settings);
}

QByteArray BoardJson(const report::BoardSnapshot& snapshot, const std::vector<BoardLine>& lines) {
    // Stands in for a lamp with no known holder, so those holder fields come out as a default
    // Employee holds them.
    static const report::Employee kNobody;
    QJsonArray lamps;
    std::size_t late = 0;
    for (const BoardLine& line : lines) {
        const report::Employee& holder = line.holder ? *line.holder : kNobody;
        // Counts overdue lines for the top-level "late", while "out" is simply the number of
        // lines.
        late += line.overdue ? 1 : 0;
        lamps.append(QJsonObject{
            {"lamp", text(line.lamp->tabNum)},
            {"taken", text(line.lamp->date + " " + line.lamp->time)},
            {"duration", QString::fromStdString(report::OutDurationText(line.outSeconds))},
            {"late", line.overdue},
            {"before_window", line.beforeLookBack},
            {"tabnum", text(line.lamp->wtbNum)},
            {"surname", text(holder.surname)},
            {"name", text(holder.name)},
            {"patronymic", text(holder.patronymic)},
            {"section", number(holder.section)},
            {"team", number(holder.team)},
            {"phone", text(holder.workPhone)},
            {"search", text(holder.searchNumber)},
            {"alert", text(holder.alertNumber)},
        });
    }
    QJsonArray sections;
    // One object per section from CountBySection, with its out and overdue counts.
    for (const report::SectionCount& count : report::CountBySection(lines)) {
        sections.append(QJsonObject{{"section", number(count.section)},
                                    {"out", static_cast<qint64>(count.out)},
                                    {"late", static_cast<qint64>(count.overdue)}});
    }
    const QJsonObject board{
        {"updated", snapshot.loaded ? moment(snapshot.serverNow) : QJsonValue::Null},
        {"connected", snapshot.succeeded},
        {"lost_since", snapshot.lostSince ? moment(*snapshot.lostSince) : QJsonValue::Null},
        {"out", static_cast<qint64>(lines.size())},
        {"late", static_cast<qint64>(late)},
        {"lamps", lamps},
        {"sections", sections},
    };
    // Compact output: no spaces or line breaks between fields.
    return QJsonDocument(board).toJson(QJsonDocument::Compact);
}

QByteArray RollCallPage(const report::BoardSnapshot& snapshot,
                        const std::vector<BoardLine>& lines) {
    QString page = QStringLiteral(
        "<!doctype html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Перекличка</title><link rel=\"stylesheet\" href=\"rollcall.css\"></head>"
        "<body>\n");
    // Before the first load there is only a heading and a fixed notice, with no table.
    if (!snapshot.loaded) {
        page += QStringLiteral(
            "<h1>Перекличка</h1><p class=\"lost\">Сервер станции ещё не "
            "ответил: списка нет</p>");
    } else {
        const std::vector<std::string> title =
            report::RollCallTitle(lines.size(), snapshot.serverNow, snapshot.lostSince);
        for (std::size_t i = 0; i < title.size(); ++i) {
            // The first title line becomes the heading and the rest become paragraphs. The third
            // line, when present, gets the "lost" class.
            const char* tag = i == 0 ? "h1" : "p";
            const char* mark = i == 2 ? " class=\"lost\"" : "";
            page += QStringLiteral("<%1%2>%3</%1>\n").arg(tag, mark, escaped(title[i]));
        }
        ReportTable table;
        // Columns and rows both come from FillRollCallTable. Each cell is read by its column
        // index, so every row has as many cells as there are captions.
        report::FillRollCallTable(lines, table);
        page += QStringLiteral("<table><thead><tr>");
        for (const ReportColumn& column : table.columns) {
            page += QStringLiteral("<th>%1</th>").arg(escaped(column.caption));
        }
        page += QStringLiteral("</tr></thead><tbody>\n");
        for (const ReportRow& row : table.rows) {
            page += QStringLiteral("<tr>");
            for (std::size_t column = 0; column < table.columns.size(); ++column) {
                page += QStringLiteral("<td>%1</td>")
                            .arg(escaped(ReportTable::cellText(row, static_cast<int>(column))));
            }
            page += QStringLiteral("</tr>\n");
        }
        page += QStringLiteral("</tbody></table>\n");
    }
    page += QStringLiteral("</body></html>\n");
    // Built as a QString and encoded as UTF-8, to match the page's meta charset.
    return page.toUtf8();
}

}  // namespace orv::board
