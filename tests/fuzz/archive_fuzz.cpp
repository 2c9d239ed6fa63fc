// The archive's reading primitives and its object protocol, in the class library's archive and
// in the import's own archive over it. The first byte says which archive and how many operation
// bytes follow; each operation byte picks the next read; the rest of the input is the data. A
// read may end in an archive exception (the documented failure); anything else that escapes,
// and every object the archive made and did not hand out, is a finding.
#include <afx.h>

#include <memory>
#include <set>
#include <vector>

#include "fuzz_support.h"
#include "jw/custom_archive.h"
#include "jw/jw_class_tags.h"

namespace {

// The objects the archive made and handed out, which the caller owns: every one alive after an
// input is deleted (once, though the data may refer to it many times).
std::set<CObject*>& Alive() {
    static std::set<CObject*> alive;
    return alive;
}

// Objects of the data: a name and child objects, which may refer back to objects read before.
class CFuzzNode : public CObject {
    DECLARE_SERIAL(CFuzzNode)
public:
    CFuzzNode() { Alive().insert(this); }
    ~CFuzzNode() override { Alive().erase(this); }
    void Serialize(CArchive& ar) override {
        ar >> m_name;
        const DWORD_PTR count = ar.ReadCount();
        for (DWORD_PTR i = 0; i < count; ++i) m_children.push_back(ar.ReadObject(RUNTIME_CLASS(CFuzzNode)));
    }

private:
    CString m_name;
    std::vector<CObject*> m_children;  // not owned
};
IMPLEMENT_SERIAL(CFuzzNode, CObject, 1 | VERSIONABLE_SCHEMA)

// A class of one fixed schema: data stored with another schema is refused.
class CFuzzLeaf : public CObject {
    DECLARE_SERIAL(CFuzzLeaf)
public:
    CFuzzLeaf() { Alive().insert(this); }
    ~CFuzzLeaf() override { Alive().erase(this); }
    void Serialize(CArchive& ar) override { ar >> m_value; }

private:
    double m_value = 0;
};
IMPLEMENT_SERIAL(CFuzzLeaf, CObject, 2)

// One value through the archive's own operator (the import's archive has its own).
template <typename T, typename Archive>
void ReadValue(Archive& archive) {
    T value;
    archive >> value;
}

// One number of a kind 0 to 6 through the archive's own operator.
template <typename Archive>
void ReadNumber(Archive& archive, int kind) {
    switch (kind) {
        case 0:
            ReadValue<BYTE>(archive);
            break;
        case 1:
            ReadValue<WORD>(archive);
            break;
        case 2:
            ReadValue<DWORD>(archive);
            break;
        case 3:
            ReadValue<LONG>(archive);
            break;
        case 4:
            ReadValue<float>(archive);
            break;
        case 5:
            ReadValue<double>(archive);
            break;
        default:
            ReadValue<LONGLONG>(archive);
            break;
    }
}

// Up to n bytes through the archive's own Read.
template <typename Archive>
void ReadBytes(Archive& archive, BYTE n) {
    BYTE buffer[256];
    archive.Read(buffer, n);
}

// One read of the class library's archive.
void ReadPlain(CArchive& archive, BYTE op) {
    switch (op % 16) {
        case 7:
            ReadValue<SHORT>(archive);
            break;
        case 8:
            ReadValue<bool>(archive);
            break;
        case 9:
            ReadValue<CString>(archive);
            break;
        case 10:
            ReadValue<CTime>(archive);
            break;
        case 11:
            archive.ReadCount();
            break;
        case 12:
            archive.ReadObject(nullptr);
            break;  // any class by name: only serializable ones are made
        case 13:
            archive.ReadObject(RUNTIME_CLASS(CFuzzNode));
            break;
        case 14: {
            UINT schema = 0;
            DWORD tag = 0;
            archive.ReadClass(nullptr, &schema, &tag);
            break;
        }
        case 15:
            ReadBytes(archive, op);
            break;
        default:
            ReadNumber(archive, op % 16);
            break;
    }
}

// One read of the import's archive, which checks every length against the data left.
void ReadCustom(CCustomArchive& archive, BYTE op, uint64_t& objects, CJwClassTagList& tags) {
    switch (op % 12) {
        case 7: {
            CString text;
            archive.ReadString(text);
            break;
        }
        case 8: {
            CTime time;
            archive.ReadTime(time);
            break;
        }
        case 9:
            archive.ReadCount(op / 12);
            break;
        case 10: {
            WORD tag = 0;
            archive >> tag;
            tags.ReadClassTag(archive, tag, objects++);
            break;
        }
        case 11:
            ReadBytes(archive, op);
            break;
        default:
            ReadNumber(archive, op % 12);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool custom = data[0] & 0x80;
    const size_t opCount = std::min<size_t>(data[0] & 0x3F, size - 1);
    const std::vector<BYTE> ops(data + 1, data + 1 + opCount);
    std::vector<BYTE> bytes(data + 1 + opCount, data + size);
    bytes.push_back(0);  // a memory file needs a buffer even for no data
    CMemFile file(bytes.data(), UINT(bytes.size() - 1));
    try {
        if (custom) {
            CCustomArchive archive(&file, CArchive::load, 64);
            CJwClassTagList tags;
            uint64_t objects = 0;
            for (BYTE op : ops) ReadCustom(archive, op, objects, tags);
        } else {
            CArchive archive(&file, CArchive::load, 64);
            if (ops.empty()) {
                // Without operations: objects until the data end.
                for (;;) archive.ReadObject(nullptr);
            }
            for (BYTE op : ops) ReadPlain(archive, op);
        }
    } catch (CArchiveException* e) {
        e->Delete();
    }
    const std::set<CObject*> alive = Alive();
    for (CObject* object : alive) delete object;
    file.Detach();
    return 0;
}
