// Ids of tables added by hand: "node-" twice (the editor's node prefix and the designer's
// own), then 21 characters from the URL-safe alphabet, about 126 random bits.
const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
const LENGTH = 21;

/** Fills the array with random bytes; tests pass a fixed source. */
export type RandomBytes = (bytes: Uint8Array<ArrayBuffer>) => Uint8Array<ArrayBuffer>;

const cryptoBytes: RandomBytes = (bytes) => {
  crypto.getRandomValues(bytes);
  return bytes;
};

export function newTableNodeId(random: RandomBytes = cryptoBytes): string {
  const bytes = random(new Uint8Array(LENGTH));
  // 256 is a multiple of 64, so keeping the low six bits keeps every character equally likely.
  const suffix = Array.from(bytes, (byte) => ALPHABET[byte & 63]).join("");
  return `node-node-${suffix}`;
}
