/*
 * Asks for an .xls file name, returns if the name is empty (the user cancelled), and otherwise
 * fills the named report's sheet layout before writing the table through it.
 */
#include "spreadsheet_save.h"

#include "messages.h"
#include "sheet_layouts.h"
#include "xml_spreadsheet.h"

namespace orv::report {

void SaveTableAsSpreadsheet(QWidget* parent, const ReportTable& table,
                            std::string_view reportName) {
    const SaveFileRequest SaveDG{QStringLiteral("Сохранить как"), QStringLiteral("xls (*.xls)"),
                                 QStringLiteral("xls")};
    const QString fileName = askSaveFileName(parent, SaveDG);
    if (fileName.isEmpty()) {
        return;
    }
    FillSheetLayout(reportName);
    WriteSpreadsheet(table, fileName, parent);
}

}  // namespace orv::report
