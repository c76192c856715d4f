/*
 * Builds the employee report's filter window from a static table of six filters. Each entry ties a
 * label, an edit box and a check box, all members reached through pointers-to-member, to the
 * EmployeeFilter fields that receive the on/off flag and the text. createControls and readFilter
 * walk the same table in the same order. The build button reads the filter, runs the employee
 * report, and shows a message when the report refuses a value that is not a whole number.
 */
#include "UnitWORK.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "cp1251_codec.h"
#include "filter_text.h"
#include "messages.h"
#include "report_builds.h"
#include "report_controls.h"

namespace orv::report {

TFormWORK::TFormWORK(ReportFrame& frame)
    : ReportWindow(frame.frameWidget(), "FormWORK", QStringLiteral(" Сотрудники"), QSize(300, 250)),
      frame_(frame) {
    createControls();
}

std::span<const TFormWORK::FilterControls> TFormWORK::filterControls() {
    // The order of this table decides both the row order on screen and which failing filter
    // readFilter reports first.
    static const FilterControls filters[] = {
        {&TFormWORK::Label1, "Label1", "Инд.номер", &TFormWORK::EditINDN, "EditINDN", "1",
         &TFormWORK::CheckINDN, "CheckINDN", &EmployeeFilter::checkIndn,
         &EmployeeFilter::individualNumber},
        {&TFormWORK::Label2, "Label2", "Таб.номер", &TFormWORK::EditWNOM, "EditWNOM", "1",
         &TFormWORK::CheckWNOM, "CheckWNOM", &EmployeeFilter::checkWnom,
         &EmployeeFilter::personnelNumber},
        {&TFormWORK::Label3, "Label3", "Участок", &TFormWORK::EditU, "EditU", "1",
         &TFormWORK::CheckUC, "CheckUC", &EmployeeFilter::checkUc, &EmployeeFilter::section},
        {&TFormWORK::Label4, "Label4", "Бригада", &TFormWORK::EditB, "EditB", "1",
         &TFormWORK::CheckBR, "CheckBR", &EmployeeFilter::checkBr, &EmployeeFilter::team},
        {&TFormWORK::Label5, "Label5", "Зар.ст", &TFormWORK::EditST, "EditST", "1",
         &TFormWORK::CheckST, "CheckST", &EmployeeFilter::checkSt, &EmployeeFilter::station},
        {&TFormWORK::Label6, "Label6", "Фамилия", &TFormWORK::EditF, "EditF", "Иванов",
         &TFormWORK::CheckFAM, "CheckFAM", &EmployeeFilter::checkFam, &EmployeeFilter::surname},
    };
    return filters;
}

void TFormWORK::createControls() {
    // Rows sit 32 px apart from y 8, so the six rows take y 8 to 168 and the button lands at y
    // 208.
    int top = 8;
    for (const FilterControls& filter : filterControls()) {
        this->*filter.label = createLabel(this, filter.labelName, QString::fromUtf8(filter.caption),
                                          {8, top + 2, 90, 18});
        this->*filter.box = createEditBox(
            this, filter.boxName, QString::fromUtf8(filter.initialText), {100, top, 160, 22});
        // The check boxes start unchecked and without text, so every filter is off until the user
        // ticks it.
        this->*filter.check =
            createCheckBox(this, filter.checkName, QString(), false, {268, top, 22, 22});
        top += 32;
    }
    BitBtn1 = createButton(this, "BitBtn1", QStringLiteral("Построить"), {8, top + 8, 282, 32});
    connect(BitBtn1, &QPushButton::clicked, this, &TFormWORK::BitBtn1Click);
}

std::optional<EmployeeFilter> TFormWORK::readFilter() {
    EmployeeFilter filter;
    for (const FilterControls& controls : filterControls()) {
        const bool checked = (this->*controls.check)->isChecked();
        const QString typed = (this->*controls.box)->text();
        filter.*controls.checked = checked;
        // A box whose filter is off is read by nothing that reaches the server.
        if (!checked) {
            // A box whose filter is off is converted with replacement characters, so it can never
            // refuse a build.
            filter.*controls.text = cp1251::fromQStringReplacing(typed);
            continue;
        }
        std::optional<std::string> text =
            FilterTextOrTell(this, typed, QString::fromUtf8(controls.caption));
        if (!text) {
            // Stops at the first checked filter that fails; the filters after it are not read.
            return std::nullopt;
        }
        filter.*controls.text = std::move(*text);
    }
    return filter;
}

void TFormWORK::BitBtn1Click() {
    const std::optional<EmployeeFilter> filter = readFilter();
    if (!filter) {
        return;
    }
    // RunEmployeeReport returns a value only when it refuses the filter.
    if (const std::optional<NotAWholeNumber> refused = RunEmployeeReport(frame_, *filter)) {
        // Refused before anything changes: the report shown so far stays.
        showMessage(this, NotAWholeNumberMessage(*refused));
    }
}

}  // namespace orv::report
