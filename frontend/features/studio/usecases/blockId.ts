const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
export const BLOCK_ID_LENGTH = 21;

/** Fills a byte array with random values; the page's crypto unless a test passes its own. */
export type RandomBytes = (bytes: Uint8Array<ArrayBuffer>) => Uint8Array<ArrayBuffer>;

const cryptoBytes: RandomBytes = (bytes) => crypto.getRandomValues(bytes);

/**
 * A new result block's identifier: 21 URL-safe characters (126 random bits), so the ids of
 * one page's blocks never meet. 64 symbols make each byte's low six bits an unbiased pick.
 */
export function newBlockId(random: RandomBytes = cryptoBytes): string {
  const bytes = random(new Uint8Array(BLOCK_ID_LENGTH));
  let id = "";
  for (const byte of bytes) {
    id += ALPHABET[byte & 63];
  }
  return id;
}
