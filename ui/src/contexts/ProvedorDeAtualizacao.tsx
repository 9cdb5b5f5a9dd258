// The page's side of the self-update: background checks, a silent download
// and the banner that installs and restarts. The provider wraps the whole
// page so that its timers and the downloaded package outlive every section.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";

import { invocar, mensagemDoErro } from "../bridge/bridge";

export type EstadoDaAtualizacao =
  | { fase: "parado" }
  | { fase: "procurando" }
  | { fase: "em-dia" }
  | { fase: "baixando"; versao: string }
  | { fase: "pronta"; versao: string; notas: string | null }
  | { fase: "instalando"; versao: string; notas: string | null }
  | { fase: "falhou"; mensagem: string };

export interface ContextoDeAtualizacao {
  estado: EstadoDaAtualizacao;
  procurar: (pedidaPeloUsuario: boolean) => Promise<void>;
  instalar: () => Promise<void>;
}

export const PRIMEIRA_PROCURA_MS = 15_000;
export const INTERVALO_DE_PROCURA_MS = 21_600_000;

interface Oferta {
  version: string;
  body: string | null;
}

const Contexto = createContext<ContextoDeAtualizacao | null>(null);

export function ProvedorDeAtualizacao({ children }: { children: ReactNode }) {
  const [estado, setEstado] = useState<EstadoDaAtualizacao>({ fase: "parado" });
  const procurando = useRef(false);
  const baixada = useRef<{ versao: string; notas: string | null } | null>(null);

  const procurar = useCallback(async (doUsuario: boolean) => {
    if (procurando.current || baixada.current) return;
    procurando.current = true;
    if (doUsuario) setEstado({ fase: "procurando" });
    try {
      const oferta = await invocar<Oferta | null>("plugin:updater|check");
      if (!oferta) {
        if (doUsuario) setEstado({ fase: "em-dia" });
        return;
      }
      setEstado({ fase: "baixando", versao: oferta.version });
      await invocar("plugin:updater|download");
      baixada.current = { versao: oferta.version, notas: oferta.body ?? null };
      setEstado({ fase: "pronta", ...baixada.current });
    } catch (e) {
      console.warn("atualização:", e);
      setEstado(
        doUsuario
          ? {
              fase: "falhou",
              mensagem: `Não deu para procurar atualização agora (${mensagemDoErro(e)}). O app continua funcionando; tente mais tarde.`,
            }
          : { fase: "parado" },
      );
    } finally {
      procurando.current = false;
    }
  }, []);

  const instalar = useCallback(async () => {
    const pacote = baixada.current;
    if (!pacote) return;
    setEstado({ fase: "instalando", ...pacote });
    try {
      await invocar("plugin:updater|install");
      await invocar("plugin:process|restart");
    } catch (e) {
      setEstado({
        fase: "falhou",
        mensagem: `A versão ${pacote.versao} não instalou (${mensagemDoErro(e)}). Feche e abra o app para tentar de novo.`,
      });
    }
  }, []);

  useEffect(() => {
    const primeira = setTimeout(() => void procurar(false), PRIMEIRA_PROCURA_MS);
    const periodica = setInterval(() => void procurar(false), INTERVALO_DE_PROCURA_MS);
    return () => {
      clearTimeout(primeira);
      clearInterval(periodica);
    };
  }, [procurar]);

  const valor = useMemo(() => ({ estado, procurar, instalar }), [estado, procurar, instalar]);
  return <Contexto.Provider value={valor}>{children}</Contexto.Provider>;
}

export function useAtualizacao(): ContextoDeAtualizacao {
  const valor = useContext(Contexto);
  if (!valor) throw new Error("useAtualizacao fora do ProvedorDeAtualizacao");
  return valor;
}

export function BarraDeAtualizacao() {
  const { estado, instalar } = useAtualizacao();
  if (estado.fase !== "pronta" && estado.fase !== "instalando") return null;
  const instalando = estado.fase === "instalando";
  return (
    <div className="aviso-atualizacao">
      <span>Versão {estado.versao} pronta.</span>
      <button
        type="button"
        title="Fecha o app, instala a versão nova e abre de novo. Leva poucos segundos."
        disabled={instalando}
        onClick={() => void instalar()}
      >
        {instalando ? "Instalando…" : "Atualizar e reiniciar"}
      </button>
    </div>
  );
}
