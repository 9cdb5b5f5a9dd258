import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { Aplicativo } from "./Aplicativo";
import { instalarPonte } from "./bridge/bridge";
import "./styles/app.css";

instalarPonte();

const raiz = document.getElementById("root");
if (raiz) {
  createRoot(raiz).render(
    <StrictMode>
      <Aplicativo />
    </StrictMode>,
  );
}
