#pragma once
// TComponent: named objects with an owner. An owner frees the components it owns when it is
// destroyed, the last one inserted first; a component that is destroyed first takes itself out of
// its owner's list. A component that refers to another one asks it for a free notification, so
// that whichever of the two goes first tells the other.
#include <map>
#include <string>
#include <vector>

#include "Object.h"

enum TComponentStateFlag : unsigned {
    csLoading = 1, // its values are being read from a stored description
    csReading = 2,
    csDesigning = 4,  // it lives in a design environment
    csDestroying = 8, // its destructor runs
};

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
    KORVEL_CLASS_INFO
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const; // EListError when Index is out of range
    TComponent* FindComponent(const std::string& AName) const;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

    unsigned ComponentState() const { return FComponentState; }
    void SetDesigning(bool Value);

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    // Free notification, both ways: when either this component or AComponent is destroyed, the
    // other one gets Notification(it, opRemove). Asking twice is asking once.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Reading a stored description: BeginLoading sets csLoading and csReading, EndLoading clears
    // them and calls Loaded.
    void BeginLoading();
    void EndLoading();
    virtual void Loaded() {}
    // Stored descriptions nest objects; the reader tells each component the object it was
    // written inside of (controls take it as their parent).
    virtual void SetParentComponent(TComponent*) {}
    virtual TComponent* GetParentComponent() const { return nullptr; }

    // The method names that a stored description bound to this component's events, by event.
    // The writer stores them back.
    const std::map<std::string, std::string>& EventNames() const { return FEventNames; }
    void SetEventName(const std::string& Event, const std::string& Method) {
        FEventNames[Event] = Method;
    }

protected:
    // Tells the component that AComponent, one of those it owns or refers to, comes or goes.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies; // not owned
    std::string FName;
    int FTag = 0;
    unsigned FComponentState = 0;
    std::map<std::string, std::string> FEventNames;
};
