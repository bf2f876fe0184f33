#include "Entry.h"

#include "core/Exception.h"
#include "ui/Application.h"

int RunGuarded(const std::function<void()>& Steps) {
    try {
        Steps();
    } catch (Exception& E) {
        Application->ShowException(&E);
    } catch (...) {
        // Anything that is not one of the library's errors is shown with an empty message.
        try {
            throw Exception("");
        } catch (Exception& E) {
            Application->ShowException(&E);
        }
    }
    return 0;
}
