// What the settings file remembers of the open catalogue for the next start.
#pragma once

// LASTDB and LASTDATE: the open catalogue and the start date.
void RememberCurrentDatabase();
