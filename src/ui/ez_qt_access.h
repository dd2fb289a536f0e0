// For the toolkit layer's own tests: the Qt widgets behind forms and controls,
// so real input events can be sent to them. Program code never includes this.
#pragma once

#include <string>

class QWidget;

// The control's widget, or nullptr.
QWidget* ezControlWidget(const std::string& form, int id);
// The form's top-level window, or nullptr.
QWidget* ezFormWindow(const std::string& form);
// Character units <-> pixels, as the layer converts them.
int ezUnitsToPixels(double units, bool horizontal);
double ezPixelsToUnits(int pixels, bool horizontal);
// The file-dialog filter as the Qt seam hands it to QFileDialog.
std::string ezQtFileFilter(const std::string& filter);
