// Dialogs by id: widgets the application keeps on top of the screen until they are removed.
#include "app/ZintraAppBase.h"

#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace zintra {

// Registers the widget under the id, first removing and deleting a dialog already held there, so
// the widget passed in must not be that dialog itself. The modal step follows the attach because
// it runs only for a widget that has a parent by then.
void ZintraAppBase::AddDialog(int id, Widget* widget) {
    RemoveDialog(id);
    dialogMap_[id] = widget;
    dialogList_.push_back(widget);
    widgetManager_->AttachChild(widget);
    if (widget->IsModal() && widget->Parent() != nullptr) {
        widgetManager_->PushModal(widget);
        OnModalOpened(widget);
    }
    widget->OnAddedAsDialog();
}

void ZintraAppBase::AddDialog(Widget* widget) {
    AddDialog(widget->Id(), widget);
}

// Both registers forget the dialog before it is detached, so a lookup by id made during the detach
// no longer finds it. An unknown id changes nothing and returns false.
bool ZintraAppBase::RemoveDialog(int id, bool removeWidget, bool deleteWidget) {
    auto found = dialogMap_.find(id);
    if (found == dialogMap_.end()) {
        return false;
    }
    Widget* widget = found->second;
    dialogList_.remove(widget);
    dialogMap_.erase(found);
    if (deleteWidget) {
        widget->SetDeleteWhenRemoved(true);
    }
    if (removeWidget || deleteWidget) {
        widget->RemoveFromParent();
    }
    if (widget->IsModal()) {
        OnModalClosed(widget);
        widgetManager_->PopModal(widget);
    }
    return true;
}

bool ZintraAppBase::RemoveDialog(int id) {
    return RemoveDialog(id, true, true);
}

// Compares pointers, so the widget is found whatever id it was registered under. The return leaves
// the loop at once because the erase invalidates the iterator.
bool ZintraAppBase::RemoveDialog(Widget* widget) {
    for (const auto& [id, dialog] : dialogMap_) {
        if (dialog == widget) {
            return RemoveDialog(id);
        }
    }
    return false;
}

Widget* ZintraAppBase::GetDialog(int id) const {
    auto found = dialogMap_.find(id);
    return found == dialogMap_.end() ? nullptr : found->second;
}

} // namespace zintra
