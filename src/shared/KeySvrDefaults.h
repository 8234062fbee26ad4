#pragma once

// Compiled-in defaults of the key server's secrets, shared by the tool and the simulated key
// server. The tool takes each one from the credentials file when present there; the simulated
// server accepts overrides in its configuration file.
namespace KeySvrDefaults {

// KeySvr channel: AES-256-CBC keys (32 characters) and IVs (16 characters), used byte for byte.
inline constexpr char RequestKey[] = "Rk7-Vq2!Lm9@Xt4$Pz8^Wc3&Hn6*Jd5%";
inline constexpr char RequestIV[] = "Iv3@Qe8!Ty5+Ua1%";
inline constexpr char ReplyKey[] = "Yk4!Bw9+Fm2@Gs7$Nc5^Zr8&Dp3*Lh6%";
inline constexpr char ReplyIV[] = "Oi6-Xa2!Pe9@Uy4%";

// SvrComm channel: the fixed credentials of the tool's own account.
inline constexpr char SvrCommCompany[] = "Norv";
inline constexpr char SvrCommUser[] = "server";
inline constexpr char SvrCommPassword[] = "Sv8!Kc3-Mt6$Rq2@w";

// The keys tool's account password until the operator sets one.
inline constexpr char AccountPassword[] = "290714";

static_assert(sizeof RequestKey == 33 && sizeof ReplyKey == 33);
static_assert(sizeof RequestIV == 17 && sizeof ReplyIV == 17);
static_assert(sizeof SvrCommPassword == 18);

} // namespace KeySvrDefaults
