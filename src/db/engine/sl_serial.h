// Which connection is open: for work spread over the event loop.
#pragma once

// A number that changes whenever the connection is opened or closed. Work that
// keeps a result set open across turns of the event loop (a long list read in
// slices) compares it to know that its set still belongs to the open database.
long long slConnectionSerial();
