#include "screens/main_fields.h"
#include "tests/screens/calculator_fixture.h"
int dummy2;
