#include "app/form_registry.h"
#include "app/startup.h"
#include "ui/ez.h"

int main(int argc, char** argv) {
    return EZ_GUIRUN(StartUp, FormDesign, FormEvents, argc, argv);
}
