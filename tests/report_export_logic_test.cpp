// The export's command line without a server: dates counted from today, the forms of an option,
// and the defaults of the report windows for every filter not given.
#include <gtest/gtest.h>

#include "export_arguments.h"
#include "report_export.h"

namespace orv::report {
namespace {

const QDate kToday(2026, 3, 10);

std::variant<ExportRequest, ArgumentError> parse(QStringList arguments) {
    return ParseExportArguments(arguments << "--format"
                                          << "xls"
                                          << "-o"
                                          << "out.xls",
                                kToday, QString());
}

TEST(ExportArguments, ReadsDatesFromToday) {
    struct Case {
        QString typed;
        QDate expected;  // invalid: refused
    };
    const Case cases[] = {
        {"today", kToday},
        {"yesterday", QDate(2026, 3, 9)},
        {"-7d", QDate(2026, 3, 3)},
        {"-0d", kToday},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2023-02-29", {}},
        {"2026-3-1", {}},
        {"-7", {}},
        {"7d", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto parsed = parse({"events", "--from=" + c.typed});
        if (!c.expected.isValid()) {
            ASSERT_TRUE(std::holds_alternative<ArgumentError>(parsed));
            EXPECT_TRUE(std::get<ArgumentError>(parsed).message.contains("--from"));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ExportRequest>(parsed))
            << std::get<ArgumentError>(parsed).message.toStdString();
        EXPECT_EQ(std::get<ExportRequest>(parsed).events.startDate, c.expected);
    }
}

// What a cron line leaves out is what the window shows before anything is touched.
TEST(ExportArguments, KeepsTheWindowsDefaults) {
    const ExportRequest events = std::get<ExportRequest>(parse({"events"}));
    EXPECT_EQ(events.events.startDate, QDate(2013, 1, 1));
    EXPECT_EQ(events.events.endDate, kToday);
    EXPECT_TRUE(events.events.checkNum);
    EXPECT_EQ(events.events.lampNumber, "010aaa");
    EXPECT_FALSE(events.events.checkTim);
    EXPECT_TRUE(events.events.checkedItems.empty());
    EXPECT_EQ(events.credentials.host, "127.0.0.1");
    EXPECT_EQ(events.credentials.user, "root");

    const ExportRequest capacity = std::get<ExportRequest>(parse({"capacity"}));
    EXPECT_TRUE(capacity.capacity.checkAll);
    EXPECT_TRUE(capacity.capacity.checkLast);
    EXPECT_EQ(capacity.capacity.endDate, kToday);

    const ExportRequest board = std::get<ExportRequest>(parse({"board"}));
    EXPECT_EQ(board.board.shiftSeconds, 8 * 3600 + 30 * 60);
    EXPECT_EQ(board.board.lookBackSeconds, 24 * 3600);
}

// The plan applies its limits whatever; the condition report only those given, as its check
// boxes do.
TEST(ExportArguments, LimitsTurnOnOnlyWhereTheWindowHasACheckBox) {
    const QStringList limits{"--capacity-below", "70", "--type", "Li-Ion"};
    const ExportRequest condition =
        std::get<ExportRequest>(parse(QStringList{"condition"} + limits));
    EXPECT_TRUE(condition.condition.checkCbat);
    EXPECT_FALSE(condition.condition.checkCk);
    EXPECT_EQ(condition.condition.capacityText, "70");
    EXPECT_EQ(condition.condition.typeCode, 3);
    const ExportRequest plan = std::get<ExportRequest>(parse(QStringList{"plan"} + limits));
    EXPECT_EQ(plan.plan.battery.capacityText, "70");
    EXPECT_EQ(plan.plan.battery.typeCode, 3);
    EXPECT_EQ(plan.condition.capacityText, "80");
}

// The whole export is linked here, the PDF writer too, without Qt Widgets (layering_test reads
// this program's libraries); a server that cannot be reached is told before any file is touched.
TEST(ExportArguments, ExportWithoutAServerSaysWhy) {
    const ExportRequest request =
        std::get<ExportRequest>(parse({"events", "--host", "127.0.0.1:1"}));
    const ExportOutcome outcome = ExportReport(request);
    EXPECT_EQ(outcome.status, kExportNoConnection);
    EXPECT_TRUE(outcome.message.startsWith("Can not connect.\n")) << outcome.message.toStdString();
}

}  // namespace
}  // namespace orv::report
