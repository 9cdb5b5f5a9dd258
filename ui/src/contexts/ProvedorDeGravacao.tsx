// The recording context: everything of a consultation's conversation lives
// here, above the shell, so that it outlives every section and every change
// of section. Also the patient-change guard the shell runs over it.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useRef,
  useState,
  type Dispatch,
  type ReactNode,
  type RefObject,
  type SetStateAction,
} from "react";

import { escutar, invocar } from "../bridge/bridge";
import type { Prefs, VistaDoEstruturado } from "../bridge/types";
import { agoraLocal, duracaoEmTexto } from "../kit/dates";
import { chaveDoPaciente } from "../kit/patient_search";
import { mensagemNaSecao } from "../kit/patients_folder_reach";

// One transcribed stretch of speech ("transcricao-trecho").
export interface Segment {
  startMs: number;
  endMs: number;
  speaker: number;
  text: string;
}

// The four SOAP texts (`rascunho_do_texto`, the `draft` of `organizar_transcricao`).
export interface RascunhoDoSoap {
  subjective: string;
  objective: string;
  assessment: string;
  plan: string;
}

// The reply of `organizar_transcricao`; `text` may have been edited by hand.
export interface NotaOrganizada {
  draft?: RascunhoDoSoap;
  text: string;
  model: string;
}

// The transcript as edited by hand and how many segments it already covers.
export interface TextoEditado {
  texto: string;
  desde: number;
}

export interface ContextoDeGravacao {
  gravando: boolean;
  ocupado: boolean;
  trechos: Segment[];
  nomes: string[];
  inicio: string | null;
  nivel: number;
  segundos: number;
  erro: string | null;
  perguntaDeTempo: number | null;
  paradaSozinha: string | null;
  retorno: boolean;
  teleconsulta: boolean;
  pacienteDaConversa: string | null;
  estruturado: VistaDoEstruturado | null;
  editado: TextoEditado | null;
  organizado: NotaOrganizada | null;
  rascunho: RascunhoDoSoap | null;
  iniciar: (continuar: boolean) => Promise<void>;
  parar: () => Promise<void>;
  continuarConsulta: () => void;
  limpar: () => void;
  trocarTextos: (textos: (string | undefined)[]) => void;
  nomear: (indice: number, nome: string) => void;
  setRetorno: Dispatch<SetStateAction<boolean>>;
  setTeleconsulta: (valor: boolean) => void;
  setPacienteDaConversa: Dispatch<SetStateAction<string | null>>;
  setEstruturado: Dispatch<SetStateAction<VistaDoEstruturado | null>>;
  setEditado: Dispatch<SetStateAction<TextoEditado | null>>;
  setOrganizado: Dispatch<SetStateAction<NotaOrganizada | null>>;
  levarAoProntuario: Dispatch<SetStateAction<RascunhoDoSoap | null>>;
}

export const TITULO_DA_JANELA = "Quorlane Tools";

export function tituloDaJanela(gravando: boolean, segundos: number): string {
  return gravando ? `● Gravando ${duracaoEmTexto(segundos)} — ${TITULO_DA_JANELA}` : TITULO_DA_JANELA;
}

const ignorar = () => {};

// Changes settings of the transcription, every other preference as stored.
export async function mudarPreferenciasDaTranscricao(parte: Partial<Prefs["transcricao"]>): Promise<void> {
  const p = await invocar<Prefs>("ler_preferencias");
  await invocar("salvar_preferencias", { preferencias: { ...p, transcricao: { ...p.transcricao, ...parte } } });
}

const Contexto = createContext<ContextoDeGravacao | null>(null);

export function ProvedorDeGravacao({ children }: { children: ReactNode }) {
  const [gravando, setGravando] = useState(false);
  const [ocupado, setOcupado] = useState(false);
  const [trechos, setTrechos] = useState<Segment[]>([]);
  const [nomes, setNomes] = useState<string[]>([]);
  const [inicio, setInicio] = useState<string | null>(null);
  const [nivel, setNivel] = useState(0);
  const [erro, setErro] = useState<string | null>(null);
  const [perguntaDeTempo, setPerguntaDeTempo] = useState<number | null>(null);
  const [paradaSozinha, setParadaSozinha] = useState<string | null>(null);
  const [retorno, setRetorno] = useState(false);
  const [teleconsulta, setTeleconsultaAgora] = useState(false);
  const [pacienteDaConversa, setPacienteDaConversa] = useState<string | null>(null);
  const [estruturado, setEstruturado] = useState<VistaDoEstruturado | null>(null);
  const [editado, setEditado] = useState<TextoEditado | null>(null);
  const [organizado, setOrganizado] = useState<NotaOrganizada | null>(null);
  const [rascunho, levarAoProntuario] = useState<RascunhoDoSoap | null>(null);
  // Seconds of the conversation's earlier runs, the start of the current
  // run (also in a reference: a late end event must see the latest) and
  // the clock's tick.
  const [acumulado, setAcumulado] = useState(0);
  const [inicioDaVolta, setInicioDaVolta] = useState<number | null>(null);
  const inicioDaVoltaAtual = useRef<number | null>(null);
  const [agora, setAgora] = useState(() => Date.now());

  // `iniciar` sends the values of the moment it runs.
  const atuais = useRef({ teleconsulta, retorno });
  atuais.current = { teleconsulta, retorno };

  useEffect(() => {
    let atual = true;
    invocar<Prefs>("ler_preferencias").then(
      (p) => {
        if (atual) setTeleconsultaAgora(p.transcricao?.teleconsultation === true);
      },
      ignorar,
    );
    return () => {
      atual = false;
    };
  }, []);

  useEffect(() => {
    const fins = [
      escutar<Segment>("transcricao-trecho", (t) => setTrechos((ts) => [...ts, t])),
      escutar<number>("transcricao-nivel", (n) => setNivel(Math.min(1, 8 * Number(n)))),
      escutar<string>("transcricao-erro", (t) => setErro(t)),
      escutar<VistaDoEstruturado>("estruturado", (v) => setEstruturado(v)),
      escutar<number>("transcricao-ainda", (m) => setPerguntaDeTempo(m)),
      escutar<string>("transcricao-parou-sozinha", (t) => setParadaSozinha(t)),
      escutar("transcricao-fim", () => {
        const comeco = inicioDaVoltaAtual.current;
        if (comeco !== null) {
          const duracao = (Date.now() - comeco) / 1000;
          setAcumulado((s) => s + duracao);
        }
        inicioDaVoltaAtual.current = null;
        setInicioDaVolta(null);
        setPerguntaDeTempo(null);
        setGravando(false);
        setNivel(0);
      }),
    ];
    return () => {
      for (const fim of fins) fim();
    };
  }, []);

  useEffect(() => {
    if (!gravando) return;
    const relogio = setInterval(() => setAgora(Date.now()), 1000);
    return () => clearInterval(relogio);
  }, [gravando]);

  const segundos = acumulado + (gravando && inicioDaVolta !== null ? (agora - inicioDaVolta) / 1000 : 0);
  const titulo = tituloDaJanela(gravando, segundos);
  useEffect(() => {
    invocar("plugin:window|set_title", { title: titulo }).catch(ignorar);
  }, [titulo]);

  const iniciar = useCallback(async (continuar: boolean) => {
    setErro(null);
    setParadaSozinha(null);
    setOcupado(true);
    try {
      const { teleconsulta: tele, retorno: ret } = atuais.current;
      await invocar("iniciar_transcricao", { continuar, teleconsulta: tele, retorno: ret });
      invocar<VistaDoEstruturado | null>("ver_estruturado").then((v) => setEstruturado(v ?? null), ignorar);
      if (!continuar) {
        setEditado(null);
        setOrganizado(null);
        setTrechos([]);
        const novos = tele ? ["Médico", "Paciente"] : [];
        setNomes(novos);
        invocar("nomear_pessoas", { nomes: novos }).catch(ignorar);
        setAcumulado(0);
        setInicio(agoraLocal());
      }
      const agoraMesmo = Date.now();
      inicioDaVoltaAtual.current = agoraMesmo;
      setInicioDaVolta(agoraMesmo);
      setAgora(agoraMesmo);
      setGravando(true);
    } catch (e) {
      // The previous conversation stays on screen.
      setErro(mensagemNaSecao(e));
    } finally {
      setOcupado(false);
    }
  }, []);

  // The run's start stays: the end event adds the run to the accumulated time.
  const parar = useCallback(async () => {
    setOcupado(true);
    try {
      await invocar("parar_transcricao");
    } catch (e) {
      setErro(mensagemNaSecao(e));
    }
    setPerguntaDeTempo(null);
    setGravando(false);
    setNivel(0);
    setOcupado(false);
  }, []);

  const continuarConsulta = useCallback(() => {
    invocar("estender_gravacao").catch(ignorar);
    setPerguntaDeTempo(null);
  }, []);

  const limpar = useCallback(() => {
    setParadaSozinha(null);
    setPacienteDaConversa(null);
    setEstruturado(null);
    setEditado(null);
    setOrganizado(null);
    setInicio(null);
    setErro(null);
    setTrechos([]);
    setNomes([]);
    setAcumulado(0);
    invocar("limpar_transcricao").catch(ignorar);
  }, []);

  const trocarTextos = useCallback((textos: (string | undefined)[]) => {
    setTrechos((ts) => ts.map((t, i) => (typeof textos[i] === "string" ? { ...t, text: textos[i] } : t)));
  }, []);

  const nomear = useCallback(
    (indice: number, nome: string) => {
      const novos = [...nomes];
      while (novos.length < indice) novos.push("");
      novos[indice] = nome;
      setNomes(novos);
      invocar("nomear_pessoas", { nomes: novos }).catch(ignorar);
    },
    [nomes],
  );

  const setTeleconsulta = useCallback((valor: boolean) => {
    setTeleconsultaAgora(valor);
    mudarPreferenciasDaTranscricao({ teleconsultation: valor }).catch(ignorar);
  }, []);

  // The provider re-renders only when its own state changes, and then the
  // value changes anyway: no memo.
  const valor: ContextoDeGravacao = {
    gravando,
    ocupado,
    trechos,
    nomes,
    inicio,
    nivel,
    segundos,
    erro,
    perguntaDeTempo,
    paradaSozinha,
    retorno,
    teleconsulta,
    pacienteDaConversa,
    estruturado,
    editado,
    organizado,
    rascunho,
    iniciar,
    parar,
    continuarConsulta,
    limpar,
    trocarTextos,
    nomear,
    setRetorno,
    setTeleconsulta,
    setPacienteDaConversa,
    setEstruturado,
    setEditado,
    setOrganizado,
    levarAoProntuario,
  };
  return <Contexto.Provider value={valor}>{children}</Contexto.Provider>;
}

export function useGravacao(): ContextoDeGravacao {
  const valor = useContext(Contexto);
  if (!valor) throw new Error("useGravacao fora do ProvedorDeGravacao");
  return valor;
}

// --- Patient-change guard -----------------------------------------------------

// Sections whose typed fields hold nothing of the patient.
export const SECOES_SEM_DADOS_DO_PACIENTE: readonly string[] = ["config", "retornos"];

export const ESPERA_COM_FOCO_MS = 2500;
export const ESPERA_SEM_FOCO_MS = 900;

// A field filled from what is stored for the patient shown names that text
// in this attribute: while it holds just that, nothing was typed there.
export const ATRIBUTO_DO_GUARDADO = "data-guardado";

// Whether the section area holds anything typed and not stored: text inputs
// and text areas that are not blank and not just what is stored for the
// patient shown (choices, dates and hidden inputs do not count).
export function telaTemDadosPreenchidos(): boolean {
  const area = document.querySelector(".conteudo");
  if (!area) return false;
  for (const el of area.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>("input, textarea")) {
    if (el instanceof HTMLInputElement && ["radio", "checkbox", "date", "hidden"].includes(el.type)) continue;
    const valor = el.value.trim();
    if (valor !== "" && valor !== el.getAttribute(ATRIBUTO_DO_GUARDADO)?.trim()) return true;
  }
  return false;
}

// Whether the section shown holds anything typed and not stored (the
// sections whose fields hold nothing of the patient never do).
export const secaoTemDadosPreenchidos = (secao: string): boolean =>
  !SECOES_SEM_DADOS_DO_PACIENTE.includes(secao) && telaTemDadosPreenchidos();

// Whether the consultation's recording, transcript or structured note is
// under way or not yet cleared.
export const temConversa = (g: ContextoDeGravacao): boolean =>
  g.gravando || g.trechos.length > 0 || g.estruturado !== null || g.organizado !== null || g.editado !== null;

export interface TrocaDePaciente {
  // `digitadoDepois`: something was typed in the section area after the name
  // in the field became another than the accepted one (the new name's,
  // most likely), so no answer may be the question's default.
  pendente: Pendente | null;
  limpar: () => void;
  manter: () => void;
  // Puts the accepted patient's name back in the field; everything is kept.
  voltar: () => void;
  versao: number;
  // The name the section area was last confirmed for (empty before the first).
  aceito: string;
  // Raised whenever the accepted patient becomes another person: another
  // patient accepted with nothing typed on screen, or "Limpar tudo". Not by a
  // new spelling of the same patient, the first name typed, or "Manter".
  // What was typed for a patient lives as long as this stays the same.
  identidade: number;
  // Raised whenever the accepted patient becomes another person, "Manter"
  // included (what is on screen goes on with her, but nothing else of the
  // patient before, her sex say, is hers). Not by the first name typed.
  pessoa: number;
  // The name in the field is settled at once (Enter, a patient chosen from
  // the list, "Retomar" today's patient, the focus leaving the field):
  // `nome` is what the field holds by then.
  assentar: (nome: string) => void;
  // Settles the name in the field now, as the guard would once the typing
  // stops: the name to act for once it stands accepted (the question asked
  // first when it is another patient and something is typed), or null when
  // nothing should be done for anyone (the question answered otherwise than
  // "Manter", or closed by a change of the name). A blank field gives "".
  confirmar: () => Promise<string | null>;
}

type Pendente = { de: string; para: string; digitadoDepois: boolean };

// Keeps a conversation or typed data from landing in the folder of a patient
// whose name was typed afterwards: a new name that is another patient asks
// first, once the name is settled (or the typing has paused with the focus
// out of the name field), or at once when something is about to be stored,
// printed or exported for the patient (`confirmar`).
// `temRascunhos` tells whether text typed in sections not shown now is kept
// for the accepted patient: it counts as typed data wherever the question
// comes. `mudarNome` puts a name in the field (the way back).
export function useTrocaDePaciente(
  nome: string,
  secao: string,
  campo: RefObject<HTMLInputElement | null>,
  temRascunhos: () => boolean = () => false,
  mudarNome: (nome: string) => void = () => {},
): TrocaDePaciente {
  const g = useGravacao();
  const [focado, setFocado] = useState(() => campo.current !== null && document.activeElement === campo.current);
  const [aceito, setAceito] = useState("");
  const [pendente, setPendente] = useState<Pendente | null>(null);
  const [versao, setVersao] = useState(0);
  const [identidade, setIdentidade] = useState(0);
  const [pessoa, setPessoa] = useState(0);

  useEffect(() => {
    const el = campo.current;
    if (!el) return;
    setFocado(document.activeElement === el);
    const ganhou = () => setFocado(true);
    const perdeu = () => setFocado(false);
    el.addEventListener("focus", ganhou);
    el.addEventListener("blur", perdeu);
    return () => {
      el.removeEventListener("focus", ganhou);
      el.removeEventListener("blur", perdeu);
    };
  }, [campo]);

  // Those waiting for the open question's answer: each gets the name to act
  // for ("Manter") or null.
  const esperando = useRef<((nome: string | null) => void)[]>([]);
  const responderAosQueEsperam = useCallback((resposta: string | null) => {
    const fila = esperando.current;
    esperando.current = [];
    for (const r of fila) r(resposta);
  }, []);

  // An open question always names what the field holds: a later change puts
  // the new name in it, and going back to the accepted patient (in any
  // spelling) or to a blank field closes it; whoever waited for its answer
  // then does nothing.
  const digitadoAgora = nome.trim();
  let pendenteAgora = pendente;
  if (pendente && digitadoAgora !== pendente.para) {
    if (digitadoAgora === "" || chaveDoPaciente(digitadoAgora) === chaveDoPaciente(pendente.de)) {
      pendenteAgora = null;
      setPendente(null);
    } else {
      pendenteAgora = { ...pendente, para: digitadoAgora };
      setPendente(pendenteAgora);
    }
  }

  // A question closed without an answer (the name changed back): nothing
  // is done for whoever waited.
  useEffect(() => {
    if (!pendente) responderAosQueEsperam(null);
  }, [pendente, responderAosQueEsperam]);

  const conversa = useRef(temConversa(g));
  conversa.current = temConversa(g);
  const rascunhos = useRef(temRascunhos);
  rascunhos.current = temRascunhos;
  // What the guard knows now, for a decision that waits on the program: set
  // at every render and by the decisions themselves, ahead of the render.
  const agora = useRef({ nome, aceito, pendente: pendenteAgora, secao });
  agora.current = { nome, aceito, pendente: pendenteAgora, secao };

  // Whether anything was typed in the section area while the name in the
  // field was another than the accepted one: forgotten once the field holds
  // the accepted name again (back, or the new one accepted).
  const digitadoDepois = useRef(false);
  useEffect(() => {
    const anotar = (e: Event) => {
      const { nome: escrito, aceito: jaAceito } = agora.current;
      const digitado = escrito.trim();
      if (jaAceito === "" || digitado === "" || digitado === jaAceito) return;
      if (e.target instanceof Element && e.target !== campo.current && e.target.closest(".conteudo"))
        digitadoDepois.current = true;
    };
    document.addEventListener("input", anotar, true);
    document.addEventListener("change", anotar, true);
    return () => {
      document.removeEventListener("input", anotar, true);
      document.removeEventListener("change", anotar, true);
    };
  }, [campo]);
  useEffect(() => {
    if (nome.trim() === aceito) digitadoDepois.current = false;
  }, [nome, aceito]);

  const temDados = () => conversa.current || rascunhos.current() || secaoTemDadosPreenchidos(agora.current.secao);
  const aceitar = (digitado: string, outraPessoa: boolean) => {
    agora.current = { ...agora.current, aceito: digitado };
    setAceito(digitado);
    if (outraPessoa) {
      setIdentidade((i) => i + 1);
      setPessoa((p) => p + 1);
    }
  };
  const perguntar = (p: Omit<Pendente, "digitadoDepois">) => {
    const aberta = { ...p, digitadoDepois: digitadoDepois.current };
    agora.current = { ...agora.current, pendente: aberta };
    setPendente(aberta);
  };
  const mesmoPaciente = (a: string, b: string) =>
    invocar<boolean>("mesmo_paciente", { a, b }).then(
      (r) => r === true,
      () => a === b,
    );
  // The guard's decision on a typed name other than the accepted one: the
  // first name, or the same patient, is accepted; another patient asks first
  // when something is typed. `vale` tells, once the program has answered,
  // whether what was decided on still holds. True when the name stands
  // accepted, false when the question was asked, null when nothing was
  // decided. While `adiar` holds, the question is not asked: nothing is
  // decided then.
  const decidir = async (
    jaAceito: string,
    digitado: string,
    vale: () => boolean,
    adiar: () => boolean = () => false,
  ): Promise<boolean | null> => {
    if (jaAceito === "") {
      aceitar(digitado, false);
      return true;
    }
    const mesmo = await mesmoPaciente(jaAceito, digitado);
    if (!vale()) return null;
    if (mesmo) aceitar(digitado, false);
    else if (temDados()) {
      if (adiar()) return null;
      perguntar({ de: jaAceito, para: digitado });
      return false;
    } else aceitar(digitado, true);
    return true;
  };

  // The name being settled at once while the program says whether it is
  // the same patient: the pause of the typing decides nothing meanwhile.
  const assentando = useRef<string | null>(null);

  // A pause with the caret still in the name field is a pause in the typing
  // (the rest of the name read from her card), never a name to ask about:
  // the question waits for the name to be settled (Enter, Tab, a choice,
  // "Retomar") or for the focus to leave the field.
  const noCampo = () => campo.current !== null && document.activeElement === campo.current;

  useEffect(() => {
    const digitado = nome.trim();
    if (digitado === "" || pendente || digitado === aceito || assentando.current === digitado) return;
    let atual = true;
    // The name settled at once after this pause began (an Enter) is already
    // being decided: the program is asked once.
    const relogio = setTimeout(
      () => {
        if (assentando.current !== digitado) void decidir(aceito, digitado, () => atual, noCampo);
      },
      focado ? ESPERA_COM_FOCO_MS : ESPERA_SEM_FOCO_MS,
    );
    return () => {
      atual = false;
      clearTimeout(relogio);
    };
    // The helpers read the guard's refs only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [nome, aceito, pendente, secao, focado]);

  const esperarResposta = () => new Promise<string | null>((r) => esperando.current.push(r));

  // With nothing typed on the screen the name is taken at once, whoever it
  // is (the name keys tell whether it is another person): what is typed
  // next is the new name's, never asked about as the one before's. With
  // something typed, the program is asked, as when the typing pauses.
  const assentar = useCallback((escrito: string) => {
    const digitado = escrito.trim();
    const { aceito: jaAceito, pendente: aberta } = agora.current;
    // Tab settles the name and the focus leaving the field settles it again:
    // the program is asked once.
    if (digitado === "" || aberta || digitado === jaAceito || assentando.current === digitado) return;
    if (jaAceito === "") {
      aceitar(digitado, false);
      return;
    }
    if (!temDados()) {
      aceitar(digitado, chaveDoPaciente(jaAceito) !== chaveDoPaciente(digitado));
      return;
    }
    assentando.current = digitado;
    void decidir(jaAceito, digitado, () => {
      const depois = agora.current;
      return !depois.pendente && depois.aceito === jaAceito && depois.nome.trim() === digitado;
    }).finally(() => {
      if (assentando.current === digitado) assentando.current = null;
    });
    // The helpers read the guard's refs only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const confirmar = useCallback(async (): Promise<string | null> => {
    for (;;) {
      const { nome: escrito, aceito: jaAceito, pendente: aberta } = agora.current;
      const digitado = escrito.trim();
      if (aberta) return esperarResposta();
      if (digitado === "") return "";
      if (digitado === jaAceito) return escrito;
      // The name, the accepted patient or the question changing meanwhile
      // decides nothing: decide again on what holds then.
      const aceitou = await decidir(jaAceito, digitado, () => {
        const depois = agora.current;
        return !depois.pendente && depois.aceito === jaAceito && depois.nome.trim() === digitado;
      });
      if (aceitou === null) continue;
      return aceitou ? escrito : esperarResposta();
    }
    // The helpers read the guard's refs only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const { gravando, parar, limpar: limparConversa } = g;
  const limpar = useCallback(async () => {
    if (!pendente) return;
    if (gravando) await parar();
    limparConversa();
    setVersao((v) => v + 1);
    setIdentidade((i) => i + 1);
    setPessoa((p) => p + 1);
    setAceito(pendente.para);
    setPendente(null);
    responderAosQueEsperam(null);
  }, [pendente, gravando, parar, limparConversa, responderAosQueEsperam]);

  const manter = useCallback(() => {
    if (!pendente) return;
    setAceito(pendente.para);
    setPessoa((p) => p + 1);
    setPendente(null);
    responderAosQueEsperam(agora.current.nome);
  }, [pendente, responderAosQueEsperam]);

  const voltar = useCallback(() => {
    if (!pendente) return;
    setPendente(null);
    responderAosQueEsperam(null);
    mudarNome(pendente.de);
  }, [pendente, mudarNome, responderAosQueEsperam]);

  return {
    pendente: pendenteAgora,
    limpar: () => void limpar(),
    manter,
    voltar,
    assentar,
    versao,
    aceito,
    identidade,
    pessoa,
    confirmar,
  };
}
