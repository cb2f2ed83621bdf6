/*
 * Builds a small certificate authority in a fresh temporary folder and issues server certificates
 * from it through OpenSSL. The constructor makes the CA first, since Issue signs with its key and
 * takes the issuer name from its certificate. MakeCert does the work for the CA, for chained
 * leaves and for self-signed ones, and each result is also written out as a pair of PEM files.
 * Failed steps throw through Check, so a test stops at the cause.
 */
#include "tests/support/Testpki.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace qm::testsupport {

namespace {

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test PKI: ") + what);
}

PkeyPtr MakeKey()
{
    PkeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

void AddNameEntry(X509_NAME* name, int nid, const std::string& value)
{
    if (value.empty())
        return;
    // The first -1 has OpenSSL measure the string, the second appends the entry, and the final 0
    // puts it in a name component of its own. The order of calls is therefore the order of fields
    // in the subject.
    Check(X509_NAME_add_entry_by_NID(name, nid, MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0) == 1,
          "subject entry");
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context supplies what some values are computed from: "hash" for the key identifier reads
    // the public key of cert, so the key must be set before extensions are added.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so ext is still ours to free; the result is kept until after
    // that so that a throw does not leak it.
    bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    Check(added, "extension");
}

void WritePem(const std::string& path, X509* cert, EVP_PKEY* key)
{
    FILE* file = fopen(path.c_str(), "w");
    Check(file != nullptr, "file");
    // Exactly one of cert and key is meant to be given: a non-null cert is written and key
    // ignored, otherwise the key goes out without a passphrase.
    bool ok = cert ? PEM_write_X509(file, cert) == 1
                   : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    fclose(file);
    Check(ok, "PEM write");
}

// A null issuer together with a null issuerKey gives a self-signed certificate: the subject
// becomes the issuer name and the certificate's own key signs. The CA is made this way too, with
// isCa set.
X509Ptr MakeCert(const CertSubject& subject, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, long serial,
                 const LeafSpec& spec, bool isCa)
{
    X509Ptr cert(X509_new());
    Check(cert != nullptr, "certificate");
    X509* c = cert.get();
    // Versions are numbered from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Offsets from now in seconds: the default -1 day gives -86400, so the certificate is already
    // valid when made, even if the clocks compared differ a little.
    X509_gmtime_adj(X509_getm_notBefore(c), static_cast<long>(spec.validFromDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(c), static_cast<long>(spec.validToDays) * 86400);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    AddNameEntry(name, NID_countryName, subject.country);
    AddNameEntry(name, NID_stateOrProvinceName, subject.stateOrProvince);
    AddNameEntry(name, NID_localityName, subject.locality);
    AddNameEntry(name, NID_organizationName, subject.organization);
    AddNameEntry(name, NID_organizationalUnitName, subject.organizationalUnit);
    AddNameEntry(name, NID_commonName, subject.commonName);
    AddNameEntry(name, NID_pkcs9_emailAddress, subject.email);
    X509* signer = issuer ? issuer : c;
    // Copies the name as it stands, so a self-signed certificate needs its subject fields filled
    // in before this.
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    AddExtension(c, signer, NID_basic_constraints, isCa ? "critical,CA:TRUE" : "critical,CA:FALSE");
    AddExtension(c, signer, NID_key_usage,
                 isCa ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
    AddExtension(c, signer, NID_subject_key_identifier, "hash");
    if (!isCa)
        AddExtension(c, signer, NID_ext_key_usage, "serverAuth");
    std::string altNames;
    for (const std::string& dns : spec.dnsNames)
        altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
    for (const std::string& ip : spec.ipAddresses)
        altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
    if (!altNames.empty())
        AddExtension(c, signer, NID_subject_alt_name, altNames);
    // The signature covers all fields and extensions, so it must come last; a later change would
    // invalidate it.
    Check(X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return cert;
}

} // namespace

std::string TestCert::Sha256Hex() const
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    Check(X509_digest(cert.get(), EVP_sha256(), digest, &length) == 1, "digest");
    std::string hex;
    // Two digits and the terminating zero; %02X keeps leading zeros, so byte 0x0A gives "0A" and
    // the 32-byte digest 64 characters.
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        snprintf(byte, sizeof byte, "%02X", digest[i]);
        hex += byte;
    }
    return hex;
}

TestPki::TestPki()
{
    // mkdtemp replaces the X characters in place, which needs a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/qm-pki-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "temporary folder");
    folder_ = pattern;
    ca_.key = MakeKey();
    LeafSpec caSpec;
    caSpec.validToDays = 3650;
    CertSubject caSubject;
    caSubject.commonName = "Quelmont Test CA";
    caSubject.country = "HK";
    // Takes serial 1; the leaves continue from 2, so no two certificates under this issuer share a
    // number.
    ca_.cert = MakeCert(caSubject, ca_.key.get(), nullptr, nullptr, serial_++, caSpec, true);
    ca_.certFile = folder_ + "/ca.pem";
    ca_.keyFile = folder_ + "/ca.key";
    WritePem(ca_.certFile, ca_.cert.get(), nullptr);
    WritePem(ca_.keyFile, nullptr, ca_.key.get());
}

TestPki::~TestPki()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

TestCert TestPki::Issue(const std::string& name, const LeafSpec& spec)
{
    TestCert leaf;
    leaf.key = MakeKey();
    leaf.cert =
        spec.selfSigned
            ? MakeCert(spec.subject, leaf.key.get(), nullptr, nullptr, serial_++, spec, false)
            : MakeCert(spec.subject, leaf.key.get(), ca_.cert.get(), ca_.key.get(), serial_++, spec, false);
    // The name alone decides the paths, so issuing twice under one name overwrites the earlier
    // files.
    leaf.certFile = folder_ + "/" + name + ".pem";
    leaf.keyFile = folder_ + "/" + name + ".key";
    WritePem(leaf.certFile, leaf.cert.get(), nullptr);
    WritePem(leaf.keyFile, nullptr, leaf.key.get());
    return leaf;
}

TestCert TestPki::IssueLoopbackServer(const std::string& name)
{
    LeafSpec spec;
    // Values go by position in CertSubject, common name and country first. The organizational unit
    // is added as a single entry, commas included.
    spec.subject = CertSubject{"tradesrv.test",        "HK",
                               "Hong Kong Island",     "Central",
                               "Quelmont Test Broker", "EN=Trading,TC=Trading,SC=Trading",
                               "ops@tradesrv.test"};
    spec.dnsNames = {"localhost", "tradesrv.test"};
    spec.ipAddresses = {"127.0.0.1"};
    return Issue(name, spec);
}

} // namespace qm::testsupport
