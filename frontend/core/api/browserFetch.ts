// The one place that calls the browser's fetch: every backend request goes through the API
// client, which adds credentials, refresh and the host transport around it.

/** The browser's fetch, looked up at call time so a replaced global is honoured. */
export const browserFetch: typeof fetch = (input, init) => fetch(input, init);
