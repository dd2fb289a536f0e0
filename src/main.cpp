#include "shell/form_registry.h"
#include "shell/startup.h"
#include "ui/ez.h"

int main(int argc, char** argv) {
    return EZ_GUIRUN(StartUp, FormDesign, FormEvents, argc, argv);
}
