import { useCallback, useEffect, useRef, useState } from "react";

import { invocar, mensagemDoErro } from "../../bridge/bridge";
import type { ReportHeader } from "../../bridge/types";
import { useAcao, useComando } from "../../kit/command_hooks";
import { OPCOES_DE_RETORNO, SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { mostrarNaPasta } from "../../kit/opener";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import "./historico.css";
import { agruparAchados, diaDoRegistro, diasDasConsultas } from "./history_view";
import { PainelCompararConsultas } from "./PainelCompararConsultas";
import { PainelConsultaDeHoje } from "./PainelConsultaDeHoje";
import { PainelDaFicha } from "./PainelDaFicha";
import { PainelEvolucao } from "./PainelEvolucao";
import { PainelJuntarCadastros } from "./PainelJuntarCadastros";
import { RegistroDoHistorico } from "./RegistroDoHistorico";
import type { Achado, Exportacao, FichaDeAcompanhamento, History, Record as Registro, SerieDaEvolucao } from "./types";
import { abrirDialogoDePasta } from "../../kit/dialog";
import { contar } from "../../kit/numbers";

export type PropsDaSecaoDeHistorico = { nome: string; cabecalho: ReportHeader };

export const TITULO_DA_EXPORTACAO = "Onde salvar a cópia do paciente";

// The phone and message being typed, and the patient they were filled for.
interface CamposDoContato {
  nome: string | null;
  telefone: string;
  recado: string;
}

function CampoDoContato(p: { rotulo: string; valor: string; dica: string; aoMudar: (texto: string) => void }) {
  return (
    <label className="campo">
      <span>{p.rotulo}</span>
      <input
        type="text"
        value={p.valor}
        placeholder={p.dica}
        autoComplete="off"
        onChange={(e) => p.aoMudar(e.target.value)}
      />
    </label>
  );
}

// Everything stored for the patient: today's checklist, the evolution, two
// consultations compared, the follow-up sheet and the records themselves.
export function SecaoDeHistorico({ nome, cabecalho }: PropsDaSecaoDeHistorico) {
  const [historico, setHistorico] = useState<History | null>(null);
  const [series, setSeries] = useState<SerieDaEvolucao[]>([]);
  const [erro, setErro] = useState<string | null>(null);
  const [editando, setEditando] = useState<string | null>(null);
  const [nota, setNota] = useState("");
  const [busca, setBusca] = useState("");
  const [contato, setContato] = useState<CamposDoContato>({ nome: null, telefone: "", recado: "" });
  const [colunas, setColunas] = useState(8);
  const { executar, estado } = useAcao();

  // Answers for a name that is no longer the one typed are dropped.
  const nomeAtual = useRef(nome);
  const atual = (n: string) => nomeAtual.current === n;

  const carregarSeries = useCallback((n: string) => {
    invocar<SerieDaEvolucao[]>("evolucao", { nome: n }).then(
      (s) => {
        if (nomeAtual.current === n) setSeries(s);
      },
      (e: unknown) => {
        if (nomeAtual.current === n) setErro(mensagemDoErro(e));
      },
    );
  }, []);

  const carregar = useCallback(
    (n: string) => {
      setErro(null);
      invocar<History>("ler_historico", { nome: n }).then(
        (h) => {
          if (nomeAtual.current !== n) return;
          setHistorico(h);
          // The contact fields show a newly chosen patient's stored contact.
          setContato((c) =>
            c.nome === n ? c : { nome: n, telefone: h.contact?.phone ?? "", recado: h.contact?.note ?? "" },
          );
          carregarSeries(n);
        },
        (e: unknown) => {
          if (nomeAtual.current === n) setErro(mensagemDoErro(e));
        },
      );
    },
    [carregarSeries],
  );

  useEffect(() => {
    nomeAtual.current = nome;
    if (nome.trim() === "") {
      setHistorico(null);
      setSeries([]);
      setErro(null);
      return;
    }
    carregar(nome);
  }, [nome, carregar]);

  const emBranco = nome.trim() === "";
  const ficha = useComando<FichaDeAcompanhamento>("ficha_de_acompanhamento", { nome, colunas }).dados;
  const achados = useComando<Achado[]>("buscar_no_historico", { nome, termo: busca }).dados ?? [];

  const registros = historico?.records ?? [];
  const referencia = historico?.reference ?? null;
  const datas = diasDasConsultas(registros);
  const buscando = busca.trim().length >= 2;
  const grupos = agruparAchados(buscando ? achados : []);
  const mostrados = buscando ? registros.filter((r) => grupos.has(r.id)) : registros;

  // An action's history replaces the shown one while its patient is current.
  const guardarComAviso = (mensagem: string, comando: string, argumentos: Record<string, unknown>) => {
    const n = nome;
    return executar(mensagem, async () => {
      const h = await invocar<History>(comando, { nome: n, ...argumentos });
      if (atual(n)) setHistorico(h);
      return h;
    });
  };

  const marcar = (r: Registro) => {
    const dia = diaDoRegistro(r);
    return dia === referencia
      ? guardarComAviso("Referência desmarcada.", "marcar_referencia", { data: null })
      : guardarComAviso("Consulta de referência marcada.", "marcar_referencia", { data: dia });
  };

  // A note or a removal: its failure shows in the record panel.
  const alterar = (comando: string, argumentos: Record<string, unknown>, depois: (n: string) => void) => {
    const n = nome;
    invocar<History>(comando, { nome: n, ...argumentos }).then(
      (h) => {
        if (!atual(n)) return;
        setHistorico(h);
        depois(n);
      },
      (e: unknown) => {
        if (atual(n)) setErro(mensagemDoErro(e));
      },
    );
  };
  const remover = (r: Registro) => alterar("remover_registro", { id: r.id }, carregarSeries);
  const salvarNota = () => alterar("anotar_registro", { id: editando, nota }, () => setEditando(null));

  const exportar = () => {
    const n = nome;
    return executar("", async () => {
      const destino = await abrirDialogoDePasta(TITULO_DA_EXPORTACAO);
      if (!destino) return null;
      const { path, files, warning } = await invocar<Exportacao>("exportar_paciente", { nome: n, destino });
      // The copy is made; a file manager that does not open takes nothing from it.
      mostrarNaPasta(path).catch(() => {});
      const feito = `${contar(files, "arquivo", "arquivos")} em ${path}`;
      // A copy that lacks something stays on screen as a warning, never as a passing note.
      if (warning) throw `${feito}; ${warning}`;
      return feito;
    });
  };

  const guardado = { telefone: historico?.contact?.phone ?? "", recado: historico?.contact?.note ?? "" };
  const contatoMudou =
    contato.telefone.trim() !== guardado.telefone || contato.recado.trim() !== guardado.recado;

  return (
    <div className="colunas-empilhadas">
      {!emBranco && (
        <PainelJuntarCadastros
          nome={nome}
          aoJuntar={() => {
            if (atual(nome)) carregar(nome);
          }}
        />
      )}
      {!emBranco && <PainelConsultaDeHoje nome={nome} />}
      {registros.length > 0 && <PainelEvolucao series={series} />}
      {datas.length >= 2 && <PainelCompararConsultas nome={nome} datas={datas} referencia={referencia} />}
      {!emBranco && ficha && ficha.rows.length > 0 && (
        <PainelDaFicha nome={nome} cabecalho={cabecalho} ficha={ficha} colunas={colunas} aoMudarColunas={setColunas} />
      )}
      <Painel
        titulo={emBranco ? "Histórico" : `Consultas de ${nome.trim()}`}
        largo
        acao={
          registros.length > 0 && (
            <div className="acoes">
              <span className="nota">{contar(registros.length, "registro", "registros")}</span>
              <button
                type="button"
                className="secundario"
                title="Copia planilha, resumos, laudos e fotos para a pasta que você escolher."
                onClick={() => void exportar()}
              >
                Exportar tudo…
              </button>
            </div>
          )
        }
      >
        {erro && <p className="avisos">{erro}</p>}
        <Aviso estado={estado} />
        {registros.length > 0 && (
          <label className="campo linha-retorno">
            <span>Reavaliar este paciente a cada</span>
            <select
              value={historico?.followUpMonths ?? ""}
              onChange={(e) =>
                void guardarComAviso("Intervalo de reavaliação guardado.", "definir_retorno", {
                  meses: e.target.value === "" ? null : Number(e.target.value),
                })
              }
            >
              <option value="">como nas configurações</option>
              {OPCOES_DE_RETORNO.map((o) => (
                <option key={o.valor} value={o.valor}>
                  {o.rotulo}
                </option>
              ))}
            </select>
          </label>
        )}
        {!emBranco && (
          <div className="contato-do-paciente">
            <div className="acoes">
              <CampoDoContato
                rotulo="Telefone"
                valor={contato.telefone}
                dica="(11) 98888-7777"
                aoMudar={(telefone) => setContato({ ...contato, telefone })}
              />
              <CampoDoContato
                rotulo="Recado"
                valor={contato.recado}
                dica="falar com a filha, só à tarde…"
                aoMudar={(recado) => setContato({ ...contato, recado })}
              />
              {contatoMudou && (
                <button
                  type="button"
                  className="secundario"
                  onClick={() =>
                    void guardarComAviso("Contato guardado.", "definir_contato", {
                      contato: { phone: contato.telefone, note: contato.recado },
                    })
                  }
                >
                  Guardar contato
                </button>
              )}
            </div>
            <p className="nota">
              Só para a folha de quem chamar, na seção Retornos. Não entra em laudo, resumo nem exportação.
            </p>
          </div>
        )}
        {emBranco && <p className="pendente">{SEM_NOME_DO_PACIENTE}</p>}
        {!emBranco && registros.length === 0 && !erro && (
          <p className="pendente">
            Nada guardado ainda. Em cada seção, o botão “Guardar no histórico” salva o exame na pasta deste paciente.
          </p>
        )}
        {registros.length > 0 && (
          <div className="linha-busca">
            <label className="campo">
              <span>Buscar no histórico</span>
              <input
                type="text"
                value={busca}
                placeholder="medida, achado da ficha ou observação"
                autoComplete="off"
                onChange={(e) => setBusca(e.target.value)}
              />
            </label>
            {buscando && (
              <span className="nota">
                {contar(achados.length, "resultado", "resultados")} em {contar(grupos.size, "registro", "registros")}
              </span>
            )}
          </div>
        )}
        <div className="registros">
          {mostrados.map((r) => (
            <RegistroDoHistorico
              key={r.id}
              registro={r}
              daReferencia={diaDoRegistro(r) === referencia}
              editando={editando === r.id}
              nota={nota}
              achados={buscando ? (grupos.get(r.id) ?? []) : null}
              aoMudarNota={setNota}
              aoMarcar={() => void marcar(r)}
              aoAnotar={() => {
                setEditando(r.id);
                setNota(r.note ?? "");
              }}
              aoRemover={() => remover(r)}
              aoSalvarNota={salvarNota}
              aoCancelarNota={() => setEditando(null)}
            />
          ))}
        </div>
        {buscando && registros.length > 0 && mostrados.length === 0 && (
          <p className="pendente">Nada encontrado para “{busca.trim()}”.</p>
        )}
        {registros.length > 0 && (
          <p className="nota">
            Guardado em <code>historico-quorlane.json</code>, dentro da pasta do paciente.
          </p>
        )}
      </Painel>
    </div>
  );
}
