// A real vsftpd on loopback serving plain FTP and FTPS (explicit TLS) on one port to one
// throwaway system user, jailed in a scratch folder; its certificate is signed by a test CA of
// its own (the app trusts it through QUILLFRAME_TEST_CA_FILE). Creating the user and starting
// vsftpd need root (CI runs as root).
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import { stopProcess } from "./childProcess";
import { scaled } from "./timeScale";
import { freePort } from "./freePort";

export interface FtpPeer {
  readonly port: number;
  readonly user: string;
  readonly password: string;
  /** The folder the user sees as "/". */
  readonly jail: string;
  /** The test CA that signed the server's certificate (for 127.0.0.1 and localhost). */
  readonly caFile: string;
  stop(): Promise<void>;
}

let userCounter = 0;

/** Resolves once a connection to `port` reads the server's "220" greeting. */
function greets(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1");
    socket.setTimeout(2000, () => socket.destroy());
    socket.once("data", (chunk: Buffer) => {
      socket.destroy();
      resolve(chunk.toString().startsWith("220"));
    });
    socket.once("error", () => resolve(false));
    socket.once("close", () => resolve(false));
  });
}

function makeCertificates(dir: string): void {
  const openssl = (args: string[]) => execFileSync("openssl", args, { cwd: dir, stdio: "ignore" });
  openssl(["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Quillframe e2e CA"]);
  openssl(["req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=quillframe-e2e-ftp"]);
  writeFileSync(join(dir, "san.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  openssl(["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.ext"]);
}

/** Starts vsftpd in a fresh folder under `parent` with a new throwaway user. */
export async function startFtpPeer(parent: string): Promise<FtpPeer> {
  mkdirSync(parent, { recursive: true });
  const dir = mkdtempSync(join(parent, "vsftpd-"));
  chmodSync(dir, 0o755);
  const jail = join(dir, "jail");
  mkdirSync(join(jail, "home"), { recursive: true });
  mkdirSync(join(dir, "empty"));
  userCounter += 1;
  const user = `qfftp${process.pid}x${userCounter}`;
  const password = `ftp pw ${userCounter}`;
  // "/./" marks the jail: the user is shut in `jail` and starts in its /home.
  execFileSync("useradd", ["-M", "-d", `${jail}/./home`, "-s", "/bin/bash", user]);
  const removeUser = () => execFileSync("userdel", [user], { stdio: "ignore" });
  try {
    execFileSync("chpasswd", { input: `${user}:${password}\n` });
    execFileSync("chown", ["-R", user, jail]);
    makeCertificates(dir);
    const port = await freePort();
    const passive = await freePort();
    const config = join(dir, "vsftpd.conf");
    writeFileSync(
      config,
      [
        "listen=YES",
        "listen_address=127.0.0.1",
        `listen_port=${port}`,
        "background=NO",
        "local_enable=YES",
        "write_enable=YES",
        "local_umask=022",
        "anonymous_enable=NO",
        "chroot_local_user=YES",
        "passwd_chroot_enable=YES",
        "allow_writeable_chroot=YES",
        "pasv_enable=YES",
        `pasv_min_port=${passive}`,
        `pasv_max_port=${passive}`,
        `secure_chroot_dir=${join(dir, "empty")}`,
        "ssl_enable=YES",
        `rsa_cert_file=${join(dir, "server.pem")}`,
        `rsa_private_key_file=${join(dir, "server.key")}`,
        "force_local_logins_ssl=NO",
        "force_local_data_ssl=NO",
        "require_ssl_reuse=NO",
        "seccomp_sandbox=NO",
        "xferlog_enable=NO",
        "",
      ].join("\n"),
    );
    const vsftpd = spawn("/usr/sbin/vsftpd", [config], { stdio: "ignore" });
    const deadline = Date.now() + scaled(10_000);
    while (!(await greets(port))) {
      if (vsftpd.exitCode !== null || Date.now() > deadline) {
        await stopProcess(vsftpd);
        throw new Error(`vsftpd did not greet on port ${port}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return {
      port,
      user,
      password,
      jail,
      caFile: join(dir, "ca.pem"),
      async stop() {
        await stopProcess(vsftpd);
        removeUser();
      },
    };
  } catch (error) {
    removeUser();
    throw error;
  }
}
