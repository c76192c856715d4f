#pragma once

// A database as the earlier version of orv_admin created it: ten tables, `worker` and `event`
// without the columns added later, no `statcell`.
namespace orv::test {

// Drops orvbase and creates it in the earlier form, with a few rows in `worker` and `event`.
void recreateEarlierOrvbase();

}  // namespace orv::test
