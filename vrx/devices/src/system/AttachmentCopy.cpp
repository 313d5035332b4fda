#include "AttachmentCopy.h"

#include <vector>

namespace VRX::Devices {

void CopyAttachments(VRX::Objects::AAttachable& to, const VRX::Objects::AAttachable& from) {
    using VRX::Objects::Attachment;
    // Adding puts a record first: walk the source from its last record.
    std::vector<Attachment*> records;
    for (auto* a = from.Attachments(); a; a = a->Next()) records.push_back(a);
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        Attachment* a = *it;
        switch (a->GetKind()) {
        case Attachment::kRefCounted: to.AddRefCountedAttachment(a->Name(), a->RefCountedData()); break;
        case Attachment::kVoid: to.AddVoidAttachment(a->Name(), a->VoidData()); break;
        case Attachment::kIDelete:
            if (auto* c = dynamic_cast<VRX::Objects::IClone*>(a->IDeleteData()))
                if (auto* d = dynamic_cast<VRX::Objects::IDelete*>(c->Clone())) to.AddIDeleteAttachment(a->Name(), d);
            break;
        default: break;
        }
    }
}

}  // namespace VRX::Devices
