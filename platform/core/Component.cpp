/*
 * Keeps the tree of owners and owned components, and the links by which components learn of each
 * other's end. FOwner and the owner's FComponents change together in InsertComponent and
 * RemoveComponent, and a free notification is entered in the lists of both sides. The destructor
 * relies on this: it takes apart the links first, then the owned components, then its own place
 * with its owner.
 */
#include "core/Component.h"

#include <algorithm>
#include <cctype>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"

const TClassInfo& TComponent::StaticClassInfo() {
    using C = TComponent;
    using P = TPublished<C>;
    static const TClassInfo Info{
        "TComponent",
        &TPersistent::StaticClassInfo(),
        {P::String("Name", &C::Name, &C::SetName), P::Integer("Tag", &C::Tag, &C::SetTag)}};
    return Info;
}

// The owner's Notification runs from here, before the constructors of derived classes, so it must
// treat the new object as a plain TComponent.
TComponent::TComponent(TComponent* AOwner) {
    if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    FComponentState |= csDestroying;
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        // The link is cut on both sides before the call, so the list shrinks with each round and
        // the other component keeps no pointer to this one in its list.
        RemoveFreeNotification(Other);
        Other->Notification(this, opRemove);
    }
    // Last in, first out. Each owned component takes itself out of the list as it goes.
    while (!FComponents.empty()) {
        // The destructor of Last calls RemoveComponent on this owner; that is what shortens the
        // list and ends the loop.
        TComponent* Last = FComponents.back();
        delete Last;
    }
    if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return FComponents[static_cast<size_t>(Index)];
}

// Looks only at directly owned components. An empty name finds nothing, because unnamed components
// may be many.
TComponent* TComponent::FindComponent(const std::string& AName) const {
    if (AName.empty()) return nullptr;
    for (TComponent* C : FComponents)
        if (SameText(C->Name(), AName)) return C;
    return nullptr;
}

// The checks come before the assignment, so a refused name leaves the old one in place. "Button1"
// and "_x" pass, "1Button" does not; an empty name is allowed.
void TComponent::SetName(const std::string& Value) {
    if (Value == FName) return;
    if (!Value.empty()) {
        const bool Valid =
            (std::isalpha(static_cast<unsigned char>(Value[0])) || Value[0] == '_') &&
            std::all_of(Value.begin(), Value.end(), [](char C) {
                return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
            });
        if (!Valid) throw EComponentError("\"" + Value + "\" is not a valid component name");
        if (FOwner != nullptr) {
            TComponent* Other = FOwner->FindComponent(Value);
            if (Other != nullptr && Other != this)
                throw EComponentError("A component named " + Value + " already exists");
        }
    }
    FName = Value;
}

void TComponent::SetDesigning(bool Value) {
    if (Value)
        FComponentState |= csDesigning;
    else
        FComponentState &= ~static_cast<unsigned>(csDesigning);
}

void TComponent::InsertComponent(TComponent* AComponent) {
    // A component has one owner at a time. Inserting it again under the same owner moves it to the
    // end, so it is freed first.
    if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    auto It = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (It == FComponents.end()) return;
    // Sent while the component is still in the list and still has its owner.
    Notification(AComponent, opRemove);
    FComponents.erase(It);
    AComponent->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end())
        return;
    FFreeNotifies.push_back(AComponent);
    AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    auto Drop = [](std::vector<TComponent*>& List, TComponent* C) {
        List.erase(std::remove(List.begin(), List.end(), C), List.end());
    };
    if (AComponent == nullptr) return;
    Drop(FFreeNotifies, AComponent);
    Drop(AComponent->FFreeNotifies, this);
}

void TComponent::BeginLoading() { FComponentState |= csLoading | csReading; }

void TComponent::EndLoading() {
    // The flags go first, so that Loaded sees a component that is no longer loading.
    FComponentState &= ~static_cast<unsigned>(csLoading | csReading);
    Loaded();
}

void TComponent::Notification(TComponent*, TOperation) {}
