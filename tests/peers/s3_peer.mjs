// An S3 test peer: s3rver (an S3 server that stores objects but does not check signatures)
// behind a proxy that checks each request's AWS Signature Version 4 by signing it again with the
// aws4 package, as S3 does. Requests to the bucket "public-drop" may come unsigned (a bucket that
// accepts anonymous writes); every other request must be signed with the peer's key.
//
// Usage: node s3_peer.mjs <data dir> <tls cert> <tls key>
// Prints one JSON line {"http":port,"https":port,"s3rver":port} once all three listen.
// The HTTPS listener serves virtual-hosted requests (Host "<bucket>.s3.<region>.amazonaws.com").

import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import aws4 from "aws4";
import S3rver from "s3rver";

const ACCESS_KEY_ID = "AKIDQUILLFRAMETEST";
const SECRET_ACCESS_KEY = "quillframe/test+secret";
const BUCKETS = ["shots", "public-drop"];
const ANONYMOUS_BUCKETS = new Set(["public-drop"]);

const [dataDir, certFile, keyFile] = process.argv.slice(2);

function xmlError(code, message) {
  return `<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>${code}</Code><Message>${message}</Message></Error>`;
}

function refuse(response, status, code, message) {
  response.writeHead(status, { "Content-Type": "application/xml" });
  response.end(xmlError(code, message));
}

/** The bucket and the path-style path of a request, whichever addressing it used. */
function addressOf(request) {
  const host = request.headers.host ?? "";
  const vhost = /^([^.]+)\.s3\.[^.]+\.amazonaws\.com$/.exec(host);
  if (vhost) return { bucket: vhost[1], path: `/${vhost[1]}${request.url}` };
  const bucket = decodeURIComponent(request.url.split("/")[1] ?? "");
  return { bucket, path: request.url };
}

/** Null when the signature is sound, else [status, code, message]. */
function checkSignature(request, body, bucket) {
  const authorization = request.headers.authorization;
  if (!authorization) {
    return ANONYMOUS_BUCKETS.has(bucket) ? null : [403, "AccessDenied", "Anonymous access is forbidden"];
  }
  const parsed = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/s3\/aws4_request, SignedHeaders=([^,]+), Signature=([0-9a-f]{64})$/.exec(
    authorization,
  );
  if (!parsed) return [400, "AuthorizationHeaderMalformed", "The authorization header is malformed"];
  const [, keyId, , region, signedHeaders, signature] = parsed;
  if (keyId !== ACCESS_KEY_ID) return [403, "InvalidAccessKeyId", "The access key ID does not exist"];
  const payloadHash = request.headers["x-amz-content-sha256"];
  if (payloadHash !== crypto.createHash("sha256").update(body).digest("hex")) {
    return [400, "XAmzContentSHA256Mismatch", "The provided x-amz-content-sha256 does not match the body"];
  }
  const headers = {};
  for (const name of signedHeaders.split(";")) headers[name] = request.headers[name] ?? "";
  const expected = aws4.sign(
    { host: request.headers.host, method: request.method, path: request.url, headers, service: "s3", region },
    { accessKeyId: ACCESS_KEY_ID, secretAccessKey: SECRET_ACCESS_KEY },
  );
  const expectedSignature = /Signature=([0-9a-f]{64})/.exec(expected.headers.Authorization)?.[1];
  if (expectedSignature !== signature) {
    return [403, "SignatureDoesNotMatch", "The request signature we calculated does not match the signature you provided"];
  }
  return null;
}

function proxyTo(s3rverPort) {
  return (request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      const body = Buffer.concat(chunks);
      const { bucket, path } = addressOf(request);
      const refusal = checkSignature(request, body, bucket);
      if (refusal) {
        refuse(response, ...refusal);
        return;
      }
      const headers = { ...request.headers, host: `127.0.0.1:${s3rverPort}` };
      delete headers.authorization;
      const upstream = http.request(
        { host: "127.0.0.1", port: s3rverPort, method: request.method, path, headers },
        (reply) => {
          response.writeHead(reply.statusCode ?? 502, reply.headers);
          reply.pipe(response);
        },
      );
      upstream.on("error", (error) => refuse(response, 502, "BadGateway", String(error)));
      upstream.end(body);
    });
  };
}

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve(server.address().port));
  });
}

const s3rver = new S3rver({
  address: "127.0.0.1",
  port: 0,
  silent: true,
  directory: dataDir,
  configureBuckets: BUCKETS.map((name) => ({ name })),
});
const { port: s3rverPort } = await s3rver.run();
const httpPort = await listen(http.createServer(proxyTo(s3rverPort)));
const httpsPort = await listen(
  https.createServer({ cert: fs.readFileSync(certFile), key: fs.readFileSync(keyFile) }, proxyTo(s3rverPort)),
);
process.stdout.write(`${JSON.stringify({ http: httpPort, https: httpsPort, s3rver: s3rverPort })}\n`);
process.on("SIGTERM", () => process.exit(0));
