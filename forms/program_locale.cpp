#include "forms/program_locale.h"

#include <clocale>
#include <locale>

namespace tarvelin {

bool use_program_locale() {
  // The classic C++ locale as the global one also sets every C category to "C".
  std::locale::global(std::locale::classic());
  return std::setlocale(LC_CTYPE, "") != nullptr;
}

}  // namespace tarvelin
