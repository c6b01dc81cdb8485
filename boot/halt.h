#pragma once

// Says so on the console and stops for good.
[[noreturn]] void halt_system();
