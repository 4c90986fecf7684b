#pragma once

namespace platform {

// What the program, the tests and the benchmarks set up once the application object
// exists: names, style, the Russian locale for numbers and dates, the font substitutes,
// Qt's own texts in Russian, the keys every window shares (keyboard_habits.h),
// and the C library's numeric locale back to "C" (files the program writes use a decimal
// point whatever the user's locale).
void bootstrapApplication();

} // namespace platform
