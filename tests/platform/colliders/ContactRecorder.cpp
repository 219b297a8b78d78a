/*
 * Turns contact callbacks into lines of the shared log, written before any action so that the
 * names are read from live objects.
 */
#include "ColliderTestSupport.h"

namespace scope::test {

SCOPE_REGISTER(ContactRecorder);

void ContactRecorder::describe(TypeBuilder<ContactRecorder>& t) { t.field("onEnter", &ContactRecorder::onEnter); }

void ContactRecorder::OnTriggerEnter(Collider& other) {
    contactLog().push_back(gameObject().name + " enter " + other.gameObject().name);
    std::string act;
    // Emptying onEnter before acting makes the action one-time, even if destroying or deactivating
    // an object brings on another enter.
    std::swap(act, onEnter);
    if (act == "destroyOther") runtime().Destroy(&other.gameObject());
    if (act == "destroySelf") runtime().Destroy(&gameObject());
    if (act == "deactivateOther") other.gameObject().SetActive(false);
}

void ContactRecorder::OnTriggerExit(Collider& other) {
    contactLog().push_back(gameObject().name + " exit " + other.gameObject().name);
}

void ContactRecorder::OnCollisionEnter(const Collision& c) {
    contactLog().push_back(gameObject().name + " hit " + c.gameObject->name);
    last = c;
}

}  // namespace scope::test
