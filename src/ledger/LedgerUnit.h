#pragma once

// The shared objects of the equipment ledger. InitLedgerUnit creates them
// empty (the start-up opens them once connected); DoneLedgerUnit frees them.
void InitLedgerUnit();
void DoneLedgerUnit();
