// The settings row (table `system`, ID 1) of the open catalogue.
#pragma once

// Copies the first row of result set 5 into the cached settings; ShowTips only
// when asked (start-up). Without a row the cached values stay. Set 5 is closed.
void LoadSettingsRow(bool includeShowTips);
