/*
 * Signals the first frame, then starts a coroutine that waits and loads the menu.
 */
#include "state/boot/EmptyScene.h"

namespace scope {
SCOPE_REGISTER(EmptyScene);

void EmptyScene::Start() {
    firstFrame.emit(runtime());
    StartRoutine(loadMenu());
}

Routine EmptyScene::loadMenu() {
    co_await wait(kDelaySeconds);
    runtime().LoadScene("MainMenu");
}

}  // namespace scope
