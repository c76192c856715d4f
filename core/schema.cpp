/*
 * Holds the CREATE TABLE statement bodies for the database's tables and lets callers list them,
 * build a full statement or look one up by table name. Each TableStep pairs a table name with the
 * text that follows the statement prefix. The steps live in one constant array in their listed
 * order, and every accessor reads that same array, so none of them copies or changes it.
 * createTableStatement joins the prefix and a step's text, and findTableStep searches the array by
 * exact name. A name that is not listed yields a null step, which the caller has to check before
 * building a statement from it.
 */
#include "schema.h"

namespace orv::schema {
namespace {

// The texts follow "CREATE TABLE " byte for byte, runs of blanks included: the upgrade tool
// relies on the columns standing exactly where these statements put them.
constexpr std::array<TableStep, kTableCount> kTableSteps = {{
    {"worker",
     "worker (DATA_ID INT(10)   NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, TabNum "
     "CHAR(6), Famile CHAR(20), Name CHAR(20), Patron CHAR(20),ST INT,  Uch INT, Brig INT, WTEL "
     "CHAR(12)  , WTBNUM INT, NUMFIND CHAR(16), NUMCALL CHAR(16), COMMENT CHAR(200) );",
     "Work "},
    {"event",
     "event (DATA_ID INT(10) UNSIGNED  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, "
     "TabNum CHAR(6), FabNum BIGINT UNSIGNED, KSOB  INT UNSIGNED , NSP1 INT UNSIGNED, NSP2 INT "
     "UNSIGNED, PSTAT INT UNSIGNED , PARM1 INT, PARM2 INT, FL INT UNSIGNED,ST INT,  Uch  INT , "
     "Brig  INT , WTBNUM INT );",
     "TabSob "},
    {"statcell",
     "statcell (DATA_ID INT(10) UNSIGNED  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time "
     "TIME, IndNum CHAR(6), FabNum BIGINT UNSIGNED,UPW INT,UZR INT, U5V INT, GR INT, UPWMIN "
     "INT,UPWMAX INT, UZRMIN INT, UZRMAX INT, U5VMIN INT,U5VMAX INT, GRMIN INT,GRMAX INT, FLN "
     "INT);",
     "TabCell "},
    {"AccumDIS",
     "AccumDIS (DATA_ID INT(10)  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, TabNum "
     "CHAR(6),FabNum BIGINT UNSIGNED, IDIS  INT UNSIGNED , TDIS INT UNSIGNED, Cacc INT UNSIGNED,  "
     "Cet INT UNSIGNED, Proc INT, Tip INT ,ST INT,  Uch  INT , Brig  INT , FRAZ INT, VREAL INT, "
     "IREAL INT , NUMBATT INT);",
     "TabCaccR "},
    {"BattDISREP",
     "BattDISREP (DATA_ID INT(10)  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, "
     "TabNum CHAR(6) UNIQUE KEY,FabNum BIGINT UNSIGNED, IDIS  INT UNSIGNED , TDIS INT UNSIGNED, "
     "Cacc INT UNSIGNED,  Cet INT UNSIGNED, Proc INT, Tip INT ,ST INT,  Uch  INT , Brig  INT , "
     "FRAZ INT, VREAL INT, IREAL INT , NUMBATT INT);",
     "BatDisREP "},
    {"AccumCH",
     "AccumCH (DATA_ID INT(10)  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, TabNum "
     "CHAR(6),FabNum BIGINT UNSIGNED, KZR  INT UNSIGNED , KZRB INT UNSIGNED , Tip INT ,ST INT,  "
     "Uch  INT , Brig  INT , FZAR INT, VREAL INT, IREAL INT, V2Z INT, I2Z INT, NUMBATT INT);",
     "TabAccCH "},
    {"BATTCHREP",
     "BATTCHREP (DATA_ID INT(10)  NOT NULL PRIMARY KEY AUTO_INCREMENT,  Date DATE, Time TIME, "
     "TabNum CHAR(6) UNIQUE KEY  ,FabNum BIGINT UNSIGNED, KZR  INT UNSIGNED , KZRB INT UNSIGNED , "
     "Tip INT ,ST INT,  Uch  INT , Brig  INT ,  FZAR INT, VREAL INT, IREAL INT, V2Z INT, I2Z INT, "
     "NUMBATT INT);",
     "TabAccCHREP "},
    {"SMENABATT",
     "SMENABATT (DATA_ID INT(10)  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, "
     "TabNum CHAR(6) UNIQUE KEY,Tip INT, CELL INT, CNOM INT UNSIGNED,VNOM INT UNSIGNED, ST INT,  "
     "Uch  INT , Brig  INT ,IDBATT INT UNSIGNED, RR INT );",
     "SMENABATT"},
    {"BATTPARM",
     "BATTPARM (DATA_ID INT(10)  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, TabNum "
     "CHAR(6) UNIQUE KEY, Tip INT, CELL INT, CNOM INT UNSIGNED,VNOM INT UNSIGNED,     IDISD  INT "
     "UNSIGNED ,   VMIND  INT UNSIGNED ,        ICH1 INT UNSIGNED,  VMAXCH1 INT UNSIGNED, TIMCH1 "
     "INT UNSIGNED,      ICH2 INT UNSIGNED,  VMAXCH2 INT UNSIGNED, TIMCH2 INT UNSIGNED,      "
     "ICHPOD INT UNSIGNED,  VMAXCHPOD INT UNSIGNED,     IDISCNT  INT UNSIGNED ,   VMINCNT  INT "
     "UNSIGNED ,       DELTA  INT UNSIGNED, IMINCH  INT UNSIGNED,    PFLAG INT,       ST INT,  Uch "
     " INT , Brig  INT , IDBATT INT UNSIGNED, RR1 INT , COMMENT VARCHAR(32));",
     "BatPARM"},
    {"BattALL",
     "BattALL (DATA_ID INT(10)  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, TabNum "
     "CHAR(6) UNIQUE KEY, DATESMB DATE, TIMESMB TIME,  KZR  INT UNSIGNED , KZRB INT UNSIGNED , "
     "IDIS  INT UNSIGNED , TDIS INT UNSIGNED, Cacc INT UNSIGNED,  Cet INT UNSIGNED, Proc INT, Tip "
     "INT ,ST INT,  Uch  INT , Brig  INT , NUMBATT INT );",
     "BatALLREP"},
    {"BATTLOG",
     "BATTLOG (DATA_ID INT(10)  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, TabNum "
     "CHAR(6) , Tip INT, CELL INT, CNOM INT UNSIGNED,VNOM INT UNSIGNED,     IDISD  INT UNSIGNED ,  "
     " VMIND  INT UNSIGNED ,        ICH1 INT UNSIGNED,  VMAXCH1 INT UNSIGNED, TIMCH1 INT UNSIGNED, "
     "     ICH2 INT UNSIGNED,  VMAXCH2 INT UNSIGNED, TIMCH2 INT UNSIGNED,      ICHPOD INT "
     "UNSIGNED,  VMAXCHPOD INT UNSIGNED,     IDISCNT  INT UNSIGNED ,   VMINCNT  INT UNSIGNED ,     "
     "  DELTA  INT UNSIGNED, IMINCH  INT UNSIGNED,    PFLAG INT,       ST INT,  Uch  INT , Brig  "
     "INT , IDBATT INT UNSIGNED, RR1 INT , COMMENT VARCHAR(32));",
     "BatPARMLOG"},
}};

}  // namespace

// Returns a reference to the single static array, so the reference stays valid for the program's
// whole run. The order is the listed one: eleven steps, from worker first to BATTLOG last, and
// callers that walk it get the tables in that order.
const std::array<TableStep, kTableCount>& tableSteps() {
    return kTableSteps;
}

// Plain concatenation with no separator, so the blank between the prefix and the table name comes
// from the prefix alone. For the worker step, the result is the prefix followed by "worker
// (DATA_ID INT(10) ..." up to its closing semicolon.
std::string createTableStatement(const TableStep& step) {
    return std::string(kCreateTablePrefix) + std::string(step.text);
}

const TableStep* findTableStep(std::string_view table) {
    for (const TableStep& step : kTableSteps) {
        // The comparison is exact and case-sensitive, so "Worker" or "battall" finds nothing. The
        // scan runs in listed order and stops at the first match.
        if (step.table == table) {
            return &step;
        }
    }
    // An unknown or empty name ends here with null.
    return nullptr;
}

}  // namespace orv::schema
