#include "upgrade_steps.h"

#include "schema.h"

namespace orv::patch {
namespace {

// Sent exactly so, including the blanks and the semicolons that three of them have and three
// have not; `event` is named in capitals, which the server resolves without regard to case.
constexpr std::array<std::string_view, 6> kColumnSteps = {
    "worker add NUMFIND CHAR(16) AFTER WTBNUM;",
    "worker add   NUMCALL CHAR(16) AFTER NUMFIND ;",
    "worker add   COMMENT CHAR(200) AFTER NUMCALL ;",
    "EVENT add PSTAT INT UNSIGNED AFTER NSP2",
    "EVENT add PARM1 INT AFTER PSTAT",
    "EVENT add PARM2 INT AFTER PARM1",
};

}  // namespace

const std::array<std::string_view, 6>& columnStepFragments() { return kColumnSteps; }

std::string alterTableStatement(std::string_view fragment) {
    return std::string(kAlterTablePrefix) + std::string(fragment);
}

std::string statcellStatement() {
    return schema::createTableStatement(*schema::findTableStep("statcell"));
}

}  // namespace orv::patch
