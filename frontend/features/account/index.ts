// Sign-in and the account page: what the app wiring uses. It mounts `SignInPage` at "/" and
// `AccountPage` under "/account", and puts `createAccountExecutors(...)` into the executor
// registry.

export { AccountPage } from "./ui/AccountPage";
export { SignInPage } from "./ui/signIn/SignInPage";
export { createAccountExecutors, type AccountExecutors } from "./usecases/accountExecutors";
