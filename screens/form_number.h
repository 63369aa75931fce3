// The forms of the calculator by their numbers: the values of current_form (run_state.h), by
// which the help topics of their fields and the tests know them. Each form's definition, with
// the rules it carries, is its screen's (form_driver.h tells what a definition holds).
#pragma once

#include <cstdint>

namespace tarvelin {

enum FormNumber : int16_t {
  FORM_MAIN = 1,                  // a request, not a form: select_form makes it 2, 3 or 4
  FORM_MAIN_DISCOUNT = 2,         // the main screen for discount securities (cpntype 1)
  FORM_MAIN_AT_MATURITY = 3,      // interest paid at maturity (cpntype 2)
  FORM_MAIN_PERIODIC = 4,         // periodic coupons (cpntype 3 or 4), and no type chosen yet
  FORM_EXTENSION_DISCOUNT = 5,    // the extension area, by coupon type
  FORM_EXTENSION_AT_MATURITY = 6,
  FORM_EXTENSION_PERIODIC = 7,
  FORM_HORIZON = 8,               // the horizon area
  FORM_FILE_AREA = 9,             // Save's database name, Security ID and description
  FORM_REFRESH = 10,              // Yield Method and Coupons Per Year shown after a type change
  FORM_LOAD_DATABASE = 11,        // Load's database name
  FORM_LOAD_KEYS = 12,            // Security ID and description as Load's search keys
  FORM_REFRESH_WITH_BASIS = 13,   // the trade basis too, when the type change changed it
  FORM_SECURITY_TYPES = 14,       // the security types screen
  FORM_SCHEDULE_ENTRY = 40,       // a row of the call and put schedule (schedule_area.h)
};

}  // namespace tarvelin
